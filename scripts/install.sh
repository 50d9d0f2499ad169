#!/usr/bin/env bash
# Installs the built program into the program folder a user runs, outside the checkout, and moves a
# user's records there from the build folder that kept them before. Builds nothing.
#
#   install.sh BIN TARGET
#
# BIN is a build's program folder (build/<kind>/bin); TARGET is the user's program folder
# (scripts/run.sh gives ${XDG_DATA_HOME:-$HOME/.local/share}/quillon).
#
# The program's own files (the executable, the three templates, the report definitions and the help
# file) are replaced one at a time: each is copied under a temporary name beside its place and then
# renamed, so a kill leaves the old file or the new one, whole. The empty data folders DATA/CENTRAL
# and DATA/CLIENT are made when missing. A user's records are never written: DATA/ (the central
# file, the taxpayer files and the .bak backups that compress and repair keep beside them),
# quillon.INI and the error log LQERR.LOG.
#
# The move: when TARGET holds no records (no file under DATA/, no quillon.INI) and BIN does, the
# records are copied into a new folder beside TARGET, together with whatever else TARGET holds; the
# stored data locations that named BIN are pointed at TARGET (in the copied quillon.INI and in the
# per-user settings, by tools/lq_relocate of the same build); then that folder takes TARGET's place
# by renaming. A kill before the rename leaves TARGET as it was, and the next install starts over.
# BIN is only read.
#
# LQ_INSTALL_KILL_AFTER=N, for tests only: the script kills itself after its Nth step (a file copied,
# a file or folder renamed, the locations rewritten), as a kill at that point would.
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: install.sh BIN TARGET" >&2
    exit 2
fi
bin=$(realpath -e -- "$1")
target=$(realpath -m -- "$2")
parent=$(dirname -- "$target")
name=$(basename -- "$target")
relocate=$(realpath -m -- "$bin/../tools/lq_relocate")

if [[ $target == "$bin" ]]; then
    echo "install.sh: the program folder must not be the build folder $bin" >&2
    exit 2
fi

steps=0
step() {
    steps=$((steps + 1))
    if [[ -n ${LQ_INSTALL_KILL_AFTER:-} ]] && ((steps >= LQ_INSTALL_KILL_AFTER)); then
        kill -KILL $$
    fi
}

# The program's own files, as the build left them in BIN.
program_files=(quillon LQ_CENT.MDB LQ_CLNT.MDB LQ_REPRT.MDB quillon.HLP)
mapfile -t reports < <(find "$bin" -maxdepth 1 -type f -name '*.RPT' -printf '%f\n' | LC_ALL=C sort)
if ((${#reports[@]} == 0)); then
    echo "install.sh: no report definitions (*.RPT) in $bin; build the program first" >&2
    exit 1
fi
program_files+=("${reports[@]}")
for file in "${program_files[@]}"; do
    if [[ ! -f $bin/$file ]]; then
        echo "install.sh: $bin/$file is missing; build the program first" >&2
        exit 1
    fi
done

# A folder holds records when anything but folders lies under its DATA/ (followed when it is a
# symbolic link), or it has a quillon.INI.
holds_records() {
    [[ -e $1/quillon.INI ]] || [[ -n $(find -H "$1/DATA" -mindepth 1 ! -type d -print -quit 2>/dev/null) ]]
}

# What a killed install left: copies that never took their place, a program folder without records
# set aside for one (back in its place when the copy never took it), the temporary files of a
# replacement.
remove_leftovers() {
    local leftover
    for leftover in "$parent/.$name-move-"*; do
        if [[ -d $leftover ]]; then rm -rf -- "$leftover"; fi
    done
    for leftover in "$parent/.$name-old-"*; do
        [[ -d $leftover ]] || continue
        if [[ ! -e $target ]]; then
            mv -T -- "$leftover" "$target"
        elif holds_records "$leftover"; then
            echo "install.sh: $leftover holds records; it was left as it was." >&2
        else
            rm -rf -- "$leftover"
        fi
    done
    if [[ -d $target ]]; then
        find "$target" -maxdepth 1 -name '.install-*.tmp' -type f -delete
    fi
}

# Copies FROM's tree into TO one entry at a time, each file a step. Symbolic links are copied as
# links; folders get FROM's modes once their contents are in.
copy_tree() {
    local from=$1 to=$2 entry
    local -a folders=()
    mkdir -p -- "$to"
    while IFS= read -r -d '' entry; do
        if [[ -d $entry && ! -L $entry ]]; then
            mkdir -- "$to/${entry#"$from"/}"
            folders+=("${entry#"$from"/}")
        else
            cp -a -- "$entry" "$to/${entry#"$from"/}"
            step
        fi
    done < <(find -H "$from" -mindepth 1 -print0)
    for entry in "${folders[@]}"; do
        chmod --reference="$from/$entry" -- "$to/$entry"
    done
}

# Copies BIN's records, with what TARGET already holds besides its empty data folders, into a new
# folder beside TARGET, points the stored locations at TARGET, and renames the folder into place.
move_records() {
    local staging aside='' entry said
    if [[ ! -x $relocate ]]; then
        echo "install.sh: $relocate is missing; build the program first" >&2
        exit 1
    fi
    staging=$(mktemp -d -- "$parent/.$name-move-XXXXXX")
    if [[ -d $target ]]; then
        chmod --reference="$target" -- "$staging"
        while IFS= read -r -d '' entry; do
            if [[ $entry == "$target/DATA" ]]; then
                continue
            elif [[ -d $entry && ! -L $entry ]]; then
                copy_tree "$entry" "$staging/${entry##*/}"
            else
                cp -a -- "$entry" "$staging/"
                step
            fi
        done < <(find "$target" -mindepth 1 -maxdepth 1 -print0)
    else
        chmod -- "$(printf '%o' $((0777 & ~$(umask))))" "$staging"
    fi
    if [[ -d $bin/DATA ]]; then
        copy_tree "$bin/DATA" "$staging/DATA"
    fi
    if [[ -e $bin/quillon.INI ]]; then
        cp -a -- "$bin/quillon.INI" "$staging/"
        step
    fi
    if [[ -e $bin/LQERR.LOG ]]; then
        if [[ -e $staging/LQERR.LOG ]]; then
            # Both logs, the build folder's older entries first.
            cat -- "$bin/LQERR.LOG" "$target/LQERR.LOG" >"$staging/LQERR.LOG"
        else
            cp -a -- "$bin/LQERR.LOG" "$staging/"
        fi
        step
    fi
    said=$("$relocate" "$bin" "$target" "$staging/quillon.INI")
    said=${said//"$staging"/"$target"}
    step
    find "$staging" \( -type f -o -type d \) -exec sync -- {} +
    if [[ -e $target ]]; then
        aside=$(mktemp -d -- "$parent/.$name-old-XXXXXX")
        mv -T -- "$target" "$aside"
        step
    fi
    mv -T -- "$staging" "$target"
    step
    if [[ -n $aside ]]; then
        rm -rf -- "$aside"
    fi

    echo "Your Quillon records were kept in the build folder"
    echo "  $bin"
    echo "They are now copied to the program folder"
    echo "  $target"
    if [[ -n $said ]]; then
        echo "and the stored data locations that named the build folder now name the program folder:"
        echo "$said"
    fi
    echo "The build folder was left as it was: its records are no longer used."
}

# TARGET/NAME becomes a copy of SOURCE, or stays as it was when it is one already.
place() {
    local source=$1 destination=$target/$2 temporary
    if cmp -s -- "$source" "$destination"; then
        return
    fi
    temporary=$(mktemp -- "$target/.install-XXXXXX.tmp")
    cp -- "$source" "$temporary"
    chmod --reference="$source" -- "$temporary"
    sync -- "$temporary"
    step
    mv -f -T -- "$temporary" "$destination"
    step
}

mkdir -p -- "$parent"
remove_leftovers
if ! holds_records "$target" && holds_records "$bin"; then
    move_records
fi
mkdir -p -- "$target/DATA/CENTRAL" "$target/DATA/CLIENT"
for file in "${program_files[@]}"; do
    place "$bin/$file" "$file"
done
echo "Quillon is installed in $target"
