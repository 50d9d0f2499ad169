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
# records are copied into a new folder beside TARGET, together with whatever else TARGET holds, and
# the copied quillon.INI's data locations that named BIN are pointed at TARGET (by tools/lq_relocate
# of the same build); then that folder takes TARGET's place by renaming, and only then are the
# per-user settings' locations that named BIN pointed at TARGET. The folder carries a marker,
# .install-move-pending, naming BIN until the settings are rewritten. A kill before the rename leaves
# TARGET as it was, and the next install starts over; a kill after it leaves the settings naming BIN,
# which still holds the records, and the next install finds the marker and rewrites them. So the
# stored locations never name a folder without the records. BIN is only read.
#
# Records in BIN that TARGET lacks, or holds an older copy of, are named at every install: records
# written there after the move are otherwise lost with the build folder.
#
# Installs into one TARGET wait for each other, on the lock file .NAME.lock beside it (flock).
#
# LQ_INSTALL_KILL_AFTER=N, for tests only: the script kills itself after its Nth step (a file copied,
# the marker written, a file or folder renamed, the INI file's or the settings' locations rewritten),
# as a kill at that point would.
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

# Written in the moved folder; holds BIN while the per-user settings may still name it.
pending=.install-move-pending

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

need_relocate() {
    if [[ ! -x $relocate ]]; then
        echo "install.sh: $relocate is missing; build the program first" >&2
        exit 1
    fi
}

# Points the per-user settings' locations that name folder $1 at TARGET, which holds the records
# moved from it, then drops the marker of the pending move. What changed is left in $settings_said.
settings_said=''
relocate_settings() {
    settings_said=$("$relocate" store "$1" "$target")
    step
    rm -f -- "$target/$pending"
}

# Ends the move a killed install left after its rename.
finish_move() {
    local from
    from=$(<"$target/$pending")
    need_relocate
    relocate_settings "$from"
    echo "An earlier install moved your Quillon records from the build folder"
    echo "  $from"
    echo "to the program folder"
    echo "  $target"
    tell_relocated "$settings_said"
}

# Tells which stored locations now name TARGET: lq_relocate's lines $1, if any.
tell_relocated() {
    if [[ -n $1 ]]; then
        echo "and the stored data locations that named the build folder now name the program folder:"
        echo "$1"
    fi
}

# Whether TARGET lacks the record $1 of BIN, or holds an older copy of it.
left_in_build() {
    [[ ! -e $target/${1#"$bin"/} || $1 -nt $target/${1#"$bin"/} ]]
}

# Names the records under BIN that TARGET lacks or holds an older copy of. SQLite's journal beside a
# file goes with that file: once the program opened the copy, the copy's journal is gone.
name_build_records() {
    local entry main
    local -a left=()
    while IFS= read -r -d '' entry; do
        main=$entry
        if [[ $entry =~ ^(.*)-(journal|wal|shm)$ && -e ${BASH_REMATCH[1]} ]]; then
            main=${BASH_REMATCH[1]}
        fi
        if left_in_build "$main"; then
            left+=("$entry")
        fi
    done < <(find -H "$bin/DATA" -mindepth 1 ! -type d -print0 2>/dev/null | LC_ALL=C sort -z
        if [[ -e $bin/quillon.INI ]]; then printf '%s\0' "$bin/quillon.INI"; fi)
    if ((${#left[@]} == 0)); then
        return
    fi
    echo "Records in the build folder that the program folder $target lacks, or holds an older copy of:"
    printf '  %s\n' "${left[@]}"
    echo "Removing the build folder loses them: copy any you need out of it first."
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
# folder beside TARGET, points the copied INI file's locations at TARGET, renames the folder into
# place, and then points the per-user settings' locations at TARGET.
move_records() {
    local staging aside='' entry said
    need_relocate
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
    said=$("$relocate" ini "$bin" "$target" "$staging/quillon.INI")
    said=${said//"$staging"/"$target"}
    step
    printf '%s' "$bin" >"$staging/$pending"
    step
    find "$staging" \( -type f -o -type d \) -exec sync -- {} +
    if [[ -e $target ]]; then
        aside=$(mktemp -d -- "$parent/.$name-old-XXXXXX")
        mv -T -- "$target" "$aside"
        step
    fi
    mv -T -- "$staging" "$target"
    step
    relocate_settings "$bin"
    if [[ -n $settings_said ]]; then
        said+=${said:+$'\n'}$settings_said
    fi
    if [[ -n $aside ]]; then
        rm -rf -- "$aside"
    fi

    echo "Your Quillon records were kept in the build folder"
    echo "  $bin"
    echo "They are now copied to the program folder"
    echo "  $target"
    tell_relocated "$said"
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
exec {lock}>>"$parent/.$name.lock"
if ! flock -n "$lock"; then
    echo "Waiting for another install into $target to end..."
    flock "$lock"
fi
remove_leftovers
if [[ -f $target/$pending ]]; then
    finish_move
elif ! holds_records "$target" && holds_records "$bin"; then
    move_records
fi
mkdir -p -- "$target/DATA/CENTRAL" "$target/DATA/CLIENT"
for file in "${program_files[@]}"; do
    place "$bin/$file" "$file"
done
name_build_records
echo "Quillon is installed in $target"
