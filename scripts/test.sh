#!/usr/bin/env bash
# Installs what is missing, builds Quillon with its tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test with ctest on Qt's offscreen platform.
#
# The tests run with a home, configuration, documents, data, cache, runtime and temporary folder of
# their own that go away afterwards. The run fails when anything in the user's own configuration or
# documents folder changed while the tests ran, and names what changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"

build="$top/build/test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLON_TESTS=ON -DQUILLON_SANITIZE=ON
cmake --build "$build"

# The user's own folders, as the program would find them.
config=${XDG_CONFIG_HOME:-$HOME/.config}
documents_folder() {
    local line=
    if [[ -f $config/user-dirs.dirs ]]; then
        line=$(sed -n 's/^XDG_DOCUMENTS_DIR="\(.*\)"$/\1/p' "$config/user-dirs.dirs" | tail -n 1)
        line=${line/#\$HOME/$HOME}
    fi
    if [[ $line == /* && ${line%/} != "${HOME%/}" ]]; then
        echo "$line"
    else
        echo "$HOME/Documents"
    fi
}
watched=("$config" "$(documents_folder)")

# Every entry under the watched folders with its time of change and size; a folder that is not
# there lists nothing.
listing() {
    local folder
    for folder in "${watched[@]}"; do
        if [[ -d $folder ]]; then
            find "$folder" -printf '%T@ %s %p\n' 2>/dev/null || true
        fi
    done | LC_ALL=C sort
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillon-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/Documents" "$scratch/tmp" "$scratch/run"
chmod 700 "$scratch/run"
before="$scratch/before"
listing >"$before"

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

# What was made, changed or removed: entries whose line is in one listing and not the other.
changed=$(listing | LC_ALL=C comm -3 "$before" - | sed 's/^\t//' | cut -d' ' -f3- | LC_ALL=C sort -u)
if [[ -n $changed ]]; then
    echo "The tests wrote to the user's own folders:" >&2
    sed 's/^/  /' <<<"$changed" >&2
    exit 1
fi
exit "$status"
