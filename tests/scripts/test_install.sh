#!/usr/bin/env bash
# Drives scripts/install.sh in homes of its own under a throwaway folder, with fake builds: a bin
# folder of small files standing for the program, its templates, report definitions and help file,
# and the real tools/lq_relocate beside it. Each case checks what a user keeps:
#   two_installs       a changed program replaces the program's files; the records stay untouched
#   move_from_build    records of the build folder are copied once, the stored locations that named
#                      it name the program folder, the build folder is left as it was
#   move_killed        a kill at every step of the move, into no folder or into one without
#                      records, then an install again: never half the records, then all of them
#   replace_killed     a kill at every step of a replacement: each program file old or new, whole
set -euo pipefail
install=$(realpath "${1:?usage: test_install.sh path/to/install.sh path/to/lq_relocate}")
relocate=$(realpath "${2:?usage: test_install.sh path/to/install.sh path/to/lq_relocate}")
root=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/test-install-XXXXXX")")
trap 'rm -rf "$root"' EXIT

die() {
    echo "$*" >&2
    exit 1
}

# A fake build at $1 (build/release under a checkout) of program version $2: bin/ as the build
# leaves it, with its empty data folders, and tools/ with the real lq_relocate.
make_build() {
    local build=$1 version=$2
    mkdir -p "$build/bin/DATA/CENTRAL" "$build/bin/DATA/CLIENT" "$build/tools"
    printf '#!/bin/sh\necho quillon %s\n' "$version" >"$build/bin/quillon"
    chmod 755 "$build/bin/quillon"
    local file
    for file in LQ_CENT.MDB LQ_CLNT.MDB LQ_REPRT.MDB quillon.HLP TAXPAYER.RPT; do
        echo "$file of $version" >"$build/bin/$file"
    done
    if [[ $version == v2 ]]; then
        echo "SCHED_D1.RPT of v2" >"$build/bin/SCHED_D1.RPT" # a report the first version lacked
    fi
    ln -sfn "$relocate" "$build/tools/lq_relocate"
}

# The INI file whose locations name program folder $1, but for the taxpayer folder, a sibling of
# folder $2 that shares its name as a prefix.
ini_naming() {
    cat <<EOF
[LQ Options]
ToolBar=-1
[File Options]
SSF Path=$1/DATA/CENTRAL/
Taxpayer Path=$2-archive/CLIENT/
[Prefs]
Exp Path=$1
Basis YE=12/31/2005
EOF
}

# Records in program folder $1, as a user's sessions leave them: the central file and a taxpayer
# file with their backups and a journal, the INI file, the error log, and the per-user settings.
# The locations name $1, but for one that names a sibling folder and one elsewhere.
use_program() {
    local folder=$1
    mkdir -p "$folder/DATA/CENTRAL" "$folder/DATA/CLIENT" "$XDG_CONFIG_HOME/Orvalle Tax"
    echo "central of $folder" >"$folder/DATA/CENTRAL/CENTRAL.MDB"
    echo "central backup" >"$folder/DATA/CENTRAL/CENTRAL.bak"
    echo "smith of $folder" >"$folder/DATA/CLIENT/SMITH.mdb"
    echo "smith journal" >"$folder/DATA/CLIENT/SMITH.mdb-journal"
    echo "smith backup" >"$folder/DATA/CLIENT/SMITH.bak"
    ini_naming "$folder" "$folder" >"$folder/quillon.INI"
    echo "Error 3044 at Main" >"$folder/LQERR.LOG"
    cat >"$XDG_CONFIG_HOME/Orvalle Tax/LQ.conf" <<EOF
[File%20Options]
SSF%20Path=$folder/DATA/CENTRAL/
Taxpayer%20Path=/elsewhere/CLIENT/
EOF
}

# Each entry under $1 with its kind, mode, size, time of change and contents.
fingerprint() {
    (cd "$1" && find . -printf '%y %m %s %T@ %p\n' | LC_ALL=C sort &&
        find . -type f -exec md5sum {} + | LC_ALL=C sort)
}

# The data tree under $1 with its contents.
records() {
    (cd "$1" && find DATA -printf '%y %p\n' | LC_ALL=C sort && find DATA -type f -exec md5sum {} + | LC_ALL=C sort)
}

# Fails unless program folder $1 holds the program files of bin folder $2, whole.
expect_program() {
    local file
    for file in quillon LQ_CENT.MDB LQ_CLNT.MDB LQ_REPRT.MDB quillon.HLP TAXPAYER.RPT; do
        cmp -s "$2/$file" "$1/$file" || die "$1/$file is not the installed program's"
    done
    [[ -x $1/quillon ]] || die "$1/quillon is not executable"
}

# Fails when a killed install left something behind in program folder $1 or beside it.
expect_no_leftovers() {
    local left
    left=$(find "$(dirname "$1")" -maxdepth 1 \( -name '.quillon-move-*' -o -name '.quillon-old-*' \) &&
        find "$1" -name '.install-*.tmp')
    [[ -z $left ]] || die "left behind: $left"
}

# Fails unless program folder $1 holds the records moved from build folder $2, its locations
# pointed at $1 and nothing else of its INI file or of the settings changed.
expect_moved() {
    local target=$1 old=$2
    [[ $(records "$target") == "$(records "$old")" ]] || die "the records in $target are not those of $old"
    [[ $(cat "$target/LQERR.LOG") == "$(cat "$old/LQERR.LOG")"* ]] || die "the error log was not moved"
    local ini
    ini=$(cat "$target/quillon.INI")
    [[ $ini == "$(ini_naming "$target" "$old")" ]] || die "$target/quillon.INI reads:
$ini"
    local conf="$XDG_CONFIG_HOME/Orvalle Tax/LQ.conf"
    grep -qFx "SSF%20Path=$target/DATA/CENTRAL/" "$conf" || die "LQ.conf reads: $(cat "$conf")"
    grep -qFx "Taxpayer%20Path=/elsewhere/CLIENT/" "$conf" || die "LQ.conf reads: $(cat "$conf")"
}

case_two_installs() {
    local build=$PWD/checkout/build/release target=$XDG_DATA_HOME/quillon said
    make_build "$build" v1
    said=$("$install" "$build/bin" "$target")
    [[ $said == "Quillon is installed in $target" ]] || die "the first install said: $said"
    expect_program "$target" "$build/bin"
    [[ -d $target/DATA/CENTRAL && -d $target/DATA/CLIENT ]] || die "no empty data folders"
    [[ -z $(find "$target/DATA" -type f) && ! -e $target/quillon.INI ]] || die "records made by the install"

    use_program "$target"
    local before conf
    before=$(fingerprint "$target/DATA" && md5sum "$target/quillon.INI" "$target/LQERR.LOG" &&
        stat -c '%Y %s' "$target/quillon.INI" "$target/LQERR.LOG")
    conf=$(cat "$XDG_CONFIG_HOME/Orvalle Tax/LQ.conf")
    sleep 0.01
    rm -rf "$build"
    make_build "$build" v2
    said=$("$install" "$build/bin" "$target")
    [[ $said == "Quillon is installed in $target" ]] || die "the second install said: $said"
    expect_program "$target" "$build/bin"
    cmp -s "$build/bin/SCHED_D1.RPT" "$target/SCHED_D1.RPT" || die "the new report is not installed"
    [[ $(fingerprint "$target/DATA" && md5sum "$target/quillon.INI" "$target/LQERR.LOG" &&
        stat -c '%Y %s' "$target/quillon.INI" "$target/LQERR.LOG") == "$before" ]] ||
        die "the second install touched the records"
    [[ $(cat "$XDG_CONFIG_HOME/Orvalle Tax/LQ.conf") == "$conf" ]] || die "the second install changed the settings"
    expect_no_leftovers "$target"
}

case_move_from_build() {
    local build=$PWD/checkout/build/release target=$XDG_DATA_HOME/quillon said before
    make_build "$build" v1
    use_program "$build/bin"
    before=$(fingerprint "$build")
    said=$("$install" "$build/bin" "$target")
    [[ $said == *"build folder"*"  $build/bin"*"program folder"*"  $target"*"left as it was"* ]] ||
        die "the move said: $said"
    [[ $said == *"  $target/quillon.INI, SSF Path: $target/DATA/CENTRAL/"* ]] ||
        die "the move did not name the INI change: $said"
    expect_moved "$target" "$build/bin"
    expect_program "$target" "$build/bin"
    [[ $(fingerprint "$build") == "$before" ]] || die "the move changed the build folder"

    # Once moved, the records in the program folder are the user's: the next install moves nothing,
    # though the build folder still holds its own.
    echo "a later taxpayer" >"$target/DATA/CLIENT/JONES.mdb"
    local moved
    moved=$(records "$target")
    said=$("$install" "$build/bin" "$target")
    [[ $said == "Quillon is installed in $target" ]] || die "the install after the move said: $said"
    [[ $(records "$target") == "$moved" ]] || die "the install after the move changed the records"
    expect_no_leftovers "$target"
}

# The install of bin folder $2 into $3, killed at its step $1; its status, 137 when killed. The
# subshell, not the case, reports the kill.
killed_at() {
    (
        LQ_INSTALL_KILL_AFTER=$1 "$install" "$2" "$3"
        exit $?
    ) >/dev/null 2>&1
}

# A kill at step 1, 2, ... of the move until a run completes; after each, the program folder holds
# all the records or none, the build folder is as it was, and an install again completes the move.
# With $1 = "installed", the program folder holds a program and an error log but no records yet.
kill_during_move() {
    local build=$PWD/checkout/build/release target=$XDG_DATA_HOME/quillon
    make_build "$build" v1
    if [[ $1 == installed ]]; then
        "$install" "$build/bin" "$target.fresh" >/dev/null
        echo "Error 53 at OpenCDB" >"$target.fresh/LQERR.LOG"
    fi
    use_program "$build/bin"
    local pristine=$PWD/pristine
    mkdir "$pristine"
    cp -a "$HOME" "$PWD/checkout" "$pristine/"
    local before n status
    before=$(fingerprint "$build")
    for ((n = 1; ; n++)); do
        rm -rf "$HOME" "$PWD/checkout"
        cp -a "$pristine/home" "$pristine/checkout" "$PWD/"
        if [[ $1 == installed ]]; then mv "$target.fresh" "$target"; fi
        status=0
        killed_at "$n" "$build/bin" "$target" || status=$?
        if ((status == 0)); then
            break
        fi
        ((status == 137)) || die "step $n: the install ended with $status, not killed"
        if [[ -n $(find "$target/DATA" -type f 2>/dev/null) || -e $target/quillon.INI ]]; then
            expect_moved "$target" "$build/bin"
        fi
        [[ $(fingerprint "$build") == "$before" ]] || die "step $n: the build folder changed"

        "$install" "$build/bin" "$target" >/dev/null || die "step $n: the install again failed"
        expect_moved "$target" "$build/bin"
        expect_program "$target" "$build/bin"
        expect_no_leftovers "$target"
        [[ $(fingerprint "$build") == "$before" ]] || die "step $n: the build folder changed"
        if [[ $1 == installed ]]; then
            [[ $(cat "$target/LQERR.LOG") == "Error 3044 at Main
Error 53 at OpenCDB" ]] || die "step $n: the error logs read: $(cat "$target/LQERR.LOG")"
        fi
    done
    ((n > 10)) || die "the move completed after $n steps: the kill hook is not reached"
}

case_move_killed() {
    kill_during_move none
}

case_move_into_installed_killed() {
    kill_during_move installed
}

case_replace_killed() {
    local old=$PWD/old/build/release new=$PWD/new/build/release target=$XDG_DATA_HOME/quillon
    make_build "$old" v1
    make_build "$new" v2
    "$install" "$old/bin" "$target" >/dev/null
    use_program "$target"
    local pristine=$PWD/pristine
    mkdir "$pristine"
    cp -a "$target" "$pristine/"
    local records_before n status file
    records_before=$(fingerprint "$target/DATA" && md5sum "$target/quillon.INI" "$target/LQERR.LOG")
    for ((n = 1; ; n++)); do
        rm -rf "$target"
        cp -a "$pristine/quillon" "$target"
        status=0
        killed_at "$n" "$new/bin" "$target" || status=$?
        if ((status == 0)); then
            break
        fi
        ((status == 137)) || die "step $n: the install ended with $status, not killed"
        for file in quillon LQ_CENT.MDB LQ_CLNT.MDB LQ_REPRT.MDB quillon.HLP TAXPAYER.RPT; do
            cmp -s "$old/bin/$file" "$target/$file" || cmp -s "$new/bin/$file" "$target/$file" ||
                die "step $n: $file is neither the old program's nor the new one's"
        done
        "$install" "$new/bin" "$target" >/dev/null || die "step $n: the install again failed"
        expect_program "$target" "$new/bin"
        expect_no_leftovers "$target"
        [[ $(fingerprint "$target/DATA" && md5sum "$target/quillon.INI" "$target/LQERR.LOG") == "$records_before" ]] ||
            die "step $n: the records changed"
    done
    ((n > 10)) || die "the replacement completed after $n steps: the kill hook is not reached"
}

cases=(two_installs move_from_build move_killed move_into_installed_killed replace_killed)

# Each case runs in a subshell with a home of its own, the XDG folders inside it, and its own
# folder as the working folder.
failed=()
for name in "${cases[@]}"; do
    folder="$root/$name"
    mkdir -p "$folder/home"
    set +e
    (
        set -e
        export HOME="$folder/home"
        export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
        cd "$folder"
        "case_$name"
    ) >"$folder/out" 2>&1
    status=$?
    set -e
    if ((status != 0)); then
        echo "FAIL $name: $(cat "$folder/out")" >&2
        failed+=("$name")
    fi
done

if ((${#failed[@]} > 0)); then
    echo "${#failed[@]} of ${#cases[@]} cases failed" >&2
    exit 1
fi
echo "all ${#cases[@]} cases passed"
