#!/usr/bin/env bash
# Installs what is missing, builds Quillon, installs it into the user's program folder outside the
# checkout (see install.sh: the user's records there are kept, and records of the build folder that
# an earlier run.sh started are moved there once) and starts it from there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# The program keeps its records and settings in the user's home: without one there is nowhere to
# install it, so say so before the build rather than after it.
if [[ ${HOME:-} != /* ]]; then
    echo "run.sh: HOME is not set to your home folder's absolute path; set it and run again." >&2
    exit 2
fi
# The user's data folder as Qt finds it: XDG_DATA_HOME when it is an absolute path.
data_home=${XDG_DATA_HOME:-}
if [[ $data_home != /* ]]; then
    data_home=$HOME/.local/share
fi
program="$data_home/quillon"

"$top/scripts/install-deps.sh"

build="$top/build/release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TESTS=OFF
cmake --build "$build"

"$top/scripts/install.sh" "$build/bin" "$program"

exe="$program/quillon"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting Quillon under xvfb-run (a virtual display)."
    echo "To watch it, run it on a desktop session, or: xvfb-run -a -s '-screen 0 1280x1024x24' $exe"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" "$@"
fi
exec "$exe" "$@"
