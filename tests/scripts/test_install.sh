#!/usr/bin/env bash
# Drives scripts/install.sh in homes of its own under a throwaway folder, with fake builds: a bin
# folder of small files standing for the program, its templates, report definitions and help file,
# and the real tools/lq_relocate beside it. Each case checks what a user keeps:
#   two_installs       a changed program replaces the program's files; the records stay untouched
#   move_from_build    records of the build folder are copied once, the stored locations that named
#                      it name the program folder, the build folder is left as it was
#   move_killed        a kill at every step of the move, the settings' rewrite included, into no
#                      folder or into one without records, then an install again: never half the
#                      records, the stored locations never naming a folder without them, then all
#   replace_killed     a kill at every step of a replacement: each program file old or new, whole
#   build_records_named  records the build folder holds and the program folder lacks, or holds an
#                      older copy of, named at every install
#   installs_at_once   installs started together wait for each other and all succeed
#   no_home            run.sh without a home refuses before it installs or builds anything
set -euo pipefail
install=$(realpath "${1:?usage: test_install.sh path/to/install.sh path/to/lq_relocate}")
relocate=$(realpath "${2:?usage: test_install.sh path/to/install.sh path/to/lq_relocate}")
run=$(dirname "$install")/run.sh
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
        find "$1" -name '.install-*')
    [[ -z $left ]] || die "left behind: $left"
}

# Fails unless program folder $1 holds the records moved from build folder $2, its INI file's
# locations pointed at $1 and nothing else of it changed.
expect_records_moved() {
    local target=$1 old=$2
    [[ $(records "$target") == "$(records "$old")" ]] || die "the records in $target are not those of $old"
    [[ $(cat "$target/LQERR.LOG") == "$(cat "$old/LQERR.LOG")"* ]] || die "the error log was not moved"
    local ini
    ini=$(cat "$target/quillon.INI")
    [[ $ini == "$(ini_naming "$target" "$old")" ]] || die "$target/quillon.INI reads:
$ini"
}

# Fails when a data location stored in the settings, or in program folder $1's INI file, names build
# folder $2 (which the caller sees unchanged) or a folder beneath, and that folder is missing, or names
# program folder $1 or a folder beneath while $1 lacks the build folder's records; $3 says when, in the
# failure.
expect_locations_hold_records() {
    local target=$1 old=$2 when=${3:-} target_holds='' location
    local -a stores=("$XDG_CONFIG_HOME/Orvalle Tax/LQ.conf")
    if [[ -e $target/quillon.INI ]]; then stores+=("$target/quillon.INI"); fi
    if [[ $(records "$target" 2>/dev/null) == "$(records "$old")" ]]; then target_holds=yes; fi
    while IFS= read -r location; do
        location=${location%/}
        if [[ $location == "$target" || $location == "$target"/* ]]; then
            [[ -d $location && -n $target_holds ]] ||
                die "${when}a stored location names $location, whose folder lacks the records"
        elif [[ $location == "$old" || $location == "$old"/* ]]; then
            [[ -d $location ]] || die "${when}a stored location names $location, which is missing"
        fi
    done < <(grep -hE '^(SSF|Taxpayer|Exp)( |%20)Path=' "${stores[@]}" | cut -d= -f2-)
}

# expect_records_moved, and the settings' locations that named build folder $2 name program folder
# $1, the others as they were.
expect_moved() {
    local target=$1 old=$2
    expect_records_moved "$target" "$old"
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
            expect_records_moved "$target" "$build/bin"
        fi
        expect_locations_hold_records "$target" "$build/bin" "killed at step $n: "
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

# Records written in the build folder after the first install are named at every install until they
# are taken out of it, and left where they are.
case_build_records_named() {
    local build=$PWD/checkout/build/release target=$XDG_DATA_HOME/quillon said
    make_build "$build" v1
    "$install" "$build/bin" "$target" >/dev/null
    use_program "$target"
    local bin=$build/bin
    # The program folder holds the same copy, or a later one; SMITH's journal went when the program
    # opened SMITH.mdb there.
    cp -a "$target/DATA/CLIENT/SMITH.mdb" "$target/DATA/CLIENT/SMITH.mdb-journal" "$bin/DATA/CLIENT/"
    rm "$target/DATA/CLIENT/SMITH.mdb-journal"
    echo "an earlier backup" >"$bin/DATA/CLIENT/SMITH.bak"
    touch -d '2001-01-01' "$bin/DATA/CLIENT/SMITH.bak"
    # The program folder lacks them, or holds an older copy.
    echo "jones" >"$bin/DATA/CLIENT/JONES.mdb"
    echo "jones journal" >"$bin/DATA/CLIENT/JONES.mdb-journal"
    echo "a later central file" >"$bin/DATA/CENTRAL/CENTRAL.MDB"
    touch -d '+1 hour' "$bin/DATA/CENTRAL/CENTRAL.MDB"
    local expected="  $bin/DATA/CENTRAL/CENTRAL.MDB
  $bin/DATA/CLIENT/JONES.mdb
  $bin/DATA/CLIENT/JONES.mdb-journal"
    local before_build before_target round
    before_build=$(fingerprint "$build")
    before_target=$(fingerprint "$target/DATA" && md5sum "$target/quillon.INI")
    for round in first second; do
        said=$("$install" "$bin" "$target")
        [[ $(grep '^  ' <<<"$said") == "$expected" ]] || die "the $round install named: $said"
        [[ $said == *"program folder $target lacks"*"Removing the build folder loses them"* ]] ||
            die "the $round install said: $said"
        [[ $(fingerprint "$build") == "$before_build" ]] || die "the $round install changed the build folder"
        [[ $(fingerprint "$target/DATA" && md5sum "$target/quillon.INI") == "$before_target" ]] ||
            die "the $round install changed the records"
    done
    rm "$bin/DATA/CLIENT/JONES.mdb" "$bin/DATA/CLIENT/JONES.mdb-journal" "$bin/DATA/CENTRAL/CENTRAL.MDB"
    said=$("$install" "$bin" "$target")
    [[ $said == "Quillon is installed in $target" ]] || die "with them taken out, the install said: $said"
}

# Installs started together, while the build folder's records are moved, wait for each other: each
# succeeds, and the records are moved once, whole.
case_installs_at_once() {
    local build=$PWD/checkout/build/release target=$XDG_DATA_HOME/quillon i
    make_build "$build" v1
    use_program "$build/bin"
    for ((i = 0; i < 100; i++)); do
        echo "taxpayer $i" >"$build/bin/DATA/CLIENT/T$i.mdb"
    done
    local -a installs=()
    for i in 1 2 3 4; do
        "$install" "$build/bin" "$target" >"out$i" 2>&1 &
        installs+=($!)
    done
    local failed=''
    for i in 1 2 3 4; do
        wait "${installs[i - 1]}" || failed+="install $i of 4 at once failed: $(cat "out$i")"$'\n'
    done
    [[ -z $failed ]] || die "$failed"
    [[ $(grep -l 'records were kept in the build folder' out? | wc -l) == 1 ]] ||
        die "not exactly one install moved the records: $(cat out?)"
    expect_moved "$target" "$build/bin"
    expect_program "$target" "$build/bin"
    expect_no_leftovers "$target"
}

# run.sh without a home, or with one that is not a folder's absolute path, says so and ends before
# it installs packages or builds; with one it goes on. A checkout of its own holds run.sh, with
# stand-ins for the scripts it calls and for cmake that note each call.
case_no_home() {
    local checkout=$PWD/checkout calls=$PWD/calls
    mkdir -p "$checkout/scripts" "$PWD/tools"
    cp "$run" "$checkout/scripts/run.sh"
    cat >"$checkout/scripts/install-deps.sh" <<EOF
#!/bin/sh
echo install-deps >>"$calls"
EOF
    cat >"$PWD/tools/cmake" <<EOF
#!/bin/sh
echo cmake >>"$calls"
EOF
    cat >"$checkout/scripts/install.sh" <<EOF
#!/bin/sh
echo install >>"$calls"
mkdir -p "\$2"
printf '#!/bin/sh\necho started\n' >"\$2/quillon"
chmod +x "\$2/quillon"
EOF
    chmod +x "$checkout/scripts/install-deps.sh" "$checkout/scripts/install.sh" "$PWD/tools/cmake"
    local path=$PWD/tools:$PATH said status without
    local -a change
    for without in "-u HOME -u XDG_DATA_HOME" "-u HOME" "HOME=" "HOME=relative/home"; do
        read -ra change <<<"$without"
        rm -f "$calls"
        status=0
        said=$(env "${change[@]}" PATH="$path" bash "$checkout/scripts/run.sh" 2>&1) || status=$?
        ((status != 0)) || die "$without: run.sh ended with 0: $said"
        [[ ! -e $calls ]] || die "$without: run.sh went on to: $(cat "$calls")"
        [[ $said == *"HOME is not set"* ]] || die "$without: run.sh said: $said"
    done
    rm -f "$calls"
    said=$(QT_QPA_PLATFORM=offscreen PATH="$path" bash "$checkout/scripts/run.sh" 2>&1) ||
        die "with a home, run.sh failed: $said"
    [[ $said == started ]] || die "with a home, run.sh said: $said"
    [[ $(cat "$calls") == $'install-deps\ncmake\ncmake\ninstall' ]] ||
        die "with a home, run.sh called: $(cat "$calls")"
    [[ -x $XDG_DATA_HOME/quillon/quillon ]] || die "with a home, run.sh installed elsewhere"
}

cases=(two_installs move_from_build move_killed move_into_installed_killed replace_killed build_records_named
    installs_at_once no_home)

# Each case runs in a subshell with a home of its own, the XDG folders inside it, and its own
# folder as the working folder; the cases run side by side, as nothing of theirs is shared.
declare -A running=()
for name in "${cases[@]}"; do
    folder="$root/$name"
    mkdir -p "$folder/home"
    (
        set -e
        export HOME="$folder/home"
        export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
        cd "$folder"
        "case_$name"
    ) >"$folder/out" 2>&1 &
    running[$name]=$!
done
failed=()
for name in "${cases[@]}"; do
    if ! wait "${running[$name]}"; then
        echo "FAIL $name: $(cat "$root/$name/out")" >&2
        failed+=("$name")
    fi
done

if ((${#failed[@]} > 0)); then
    echo "${#failed[@]} of ${#cases[@]} cases failed" >&2
    exit 1
fi
echo "all ${#cases[@]} cases passed"
