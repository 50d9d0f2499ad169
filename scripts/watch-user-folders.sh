#!/usr/bin/env bash
# The test command's watch of what Quillon itself would write in the user's own folders:
#
#   watch-user-folders.sh snapshot FILE   lists those files, with their time of change and size, in FILE
#   watch-user-folders.sh compare FILE    fails, naming them, when any was made, changed or removed
#                                         since the snapshot in FILE
#
# The folders are found from HOME, XDG_CONFIG_HOME and XDG_DATA_HOME as the program and
# scripts/run.sh find them. Watched are the program's settings folder in the configuration folder,
# the program folder that run.sh installs into, with the user's records, and the files the program
# proposes in the documents folder; symbolic links are followed, so a folder a dotfile manager links elsewhere is watched where
# it lies. Nothing else there is watched: other programs' settings, other documents and a checkout
# kept in the documents folder change as they please.
set -euo pipefail

config=${XDG_CONFIG_HOME:-$HOME/.config}
data=${XDG_DATA_HOME:-}
if [[ $data != /* ]]; then
    data=$HOME/.local/share
fi

# The documents folder as Qt finds it: the last XDG_DOCUMENTS_DIR line of user-dirs.dirs, quoted or
# not, a leading $HOME standing for the home folder. Without an absolute one, ~/Documents.
documents_folder() {
    local line=
    if [[ -f $config/user-dirs.dirs ]]; then
        line=$(sed -n 's/^XDG_DOCUMENTS_DIR=//p' "$config/user-dirs.dirs" | tail -n 1)
        if [[ ${#line} -gt 2 && $line == \"*\" ]]; then
            line=${line:1:-1}
        fi
        line=${line/#\$HOME/$HOME}
    fi
    if [[ $line == /* ]]; then
        echo "$line"
    else
        echo "$HOME/Documents"
    fi
}

# The per-user settings of organization "Orvalle Tax", application "LQ": LQ.conf, and the lock and
# temporary files Qt writes beside it.
settings_folder="$config/Orvalle Tax"

# The program folder scripts/run.sh installs into: the program, DATA/ with the user's records,
# quillon.INI and LQERR.LOG.
program_folder="$data/quillon"

# What the program proposes in the documents folder: each report's printout, named after the
# report's caption; the removed blocks printout; the Schedule D export, the temporary file it is
# written to before it takes its name, and the leftover temporary files and journals it clears
# away first.
document_names=(
    "Taxpayer Listing Report.pdf"
    "Security Listing Report.pdf"
    "Transaction Listing Report.pdf"
    "Schedule D Attachment.pdf"
    "Basis Analysis Report.pdf"
    "Removed Blocks.pdf"
    "Untitled.csv"
    ".~lq-*.tmp"
    ".~lq-*.tmp-journal"
)

# One line per watched entry: time of change, size, path. A folder that is not there lists nothing.
listing() {
    local name names=()
    for name in "${document_names[@]}"; do
        names+=(-o -name "$name")
    done
    {
        find -L "$settings_folder" -printf '%T@ %s %p\n' 2>/dev/null || true
        find -L "$program_folder" -printf '%T@ %s %p\n' 2>/dev/null || true
        find -L "$(documents_folder)" -mindepth 1 -maxdepth 1 \( "${names[@]:1}" \) \
            -printf '%T@ %s %p\n' 2>/dev/null || true
    } | LC_ALL=C sort
}

case ${1:-}:${2:-} in
snapshot:?*)
    listing >"$2"
    ;;
compare:?*)
    [[ -f $2 ]] || { echo "watch-user-folders.sh: no snapshot at $2" >&2; exit 2; }
    # Made, changed or removed: entries whose line is in one listing and not the other.
    changed=$(listing | LC_ALL=C comm -3 "$2" - | sed 's/^\t//' | cut -d' ' -f3- | LC_ALL=C sort -u)
    if [[ -n $changed ]]; then
        echo "The tests wrote to the user's own folders:" >&2
        sed 's/^/  /' <<<"$changed" >&2
        exit 1
    fi
    ;;
*)
    echo "usage: watch-user-folders.sh snapshot|compare FILE" >&2
    exit 2
    ;;
esac
