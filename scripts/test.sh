#!/usr/bin/env bash
# Installs what is missing, builds Quillon with its tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test with ctest on Qt's offscreen platform.
#
# The tests run with a home, configuration, documents, data, cache, runtime and temporary folder of
# their own that go away afterwards. The run fails, naming the files, when what the program itself
# writes in the user's own folders changed while the tests ran: its settings folder in the
# configuration folder, the program folder with the user's records in the data folder, and the files
# it proposes in the documents folder (see watch-user-folders.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"

build="$top/build/test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLON_TESTS=ON -DQUILLON_SANITIZE=ON
cmake --build "$build"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillon-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/Documents" "$scratch/tmp" "$scratch/run"
chmod 700 "$scratch/run"
watch="$top/scripts/watch-user-folders.sh"
"$watch" snapshot "$scratch/before"

status=0
(
    export HOME="$scratch/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_DOCUMENTS_DIR="$HOME/Documents" XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp"
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp}
    cd "$build"
    ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
) || status=$?

"$watch" compare "$scratch/before"
exit "$status"
