#!/usr/bin/env bash
# Drives the test command's watch of the user's folders (scripts/watch-user-folders.sh) in homes of
# its own under a throwaway folder: each case arranges a home, takes a snapshot, changes something
# and compares. What other programs write, a checkout in the documents folder included, passes;
# what the program itself writes fails and is named, also where a folder is a symbolic link.
set -euo pipefail
watch=$(realpath "${1:?usage: test_watch_user_folders.sh path/to/watch-user-folders.sh}")
root=$(mktemp -d "${TMPDIR:-/tmp}/watch-user-folders-XXXXXX")
trap 'rm -rf "$root"' EXIT

snapshot() { "$watch" snapshot "$before"; }

# Each case runs in a subshell with HOME set to a fresh folder, XDG_CONFIG_HOME and XDG_DATA_HOME
# unset and the case's folder as the working folder.

case_other_programs() {
    mkdir -p "$HOME/.config/chromium" "$HOME/.config/dconf" "$HOME/Documents"
    echo '{}' >"$HOME/.config/chromium/Local State"
    snapshot
    echo '{"zoom":2}' >"$HOME/.config/chromium/Local State"
    echo changed >"$HOME/.config/dconf/user"
    echo other >"$HOME/.config/Orvalle Tax.conf"
    echo statement >"$HOME/Documents/Statement.pdf"
    echo budget >"$HOME/Documents/Budget.csv"
}

case_checkout_in_documents() {
    local checkout="$HOME/Documents/src/quillon"
    mkdir -p "$checkout/scripts" "$checkout/build/test/Testing/Temporary"
    snapshot
    echo log >"$checkout/build/test/Testing/Temporary/LastTest.log"
    echo csv >"$checkout/build/test/Untitled.csv"
}

case_settings_under_linked_config() {
    mkdir -p dotfiles/config/"Orvalle Tax"
    echo "[File Options]" >"dotfiles/config/Orvalle Tax/LQ.conf"
    ln -s "$PWD/dotfiles/config" "$HOME/.config"
    snapshot
    echo "SSF Path=/elsewhere/" >>"dotfiles/config/Orvalle Tax/LQ.conf"
}

case_settings_folder_made_in_config_home() {
    export XDG_CONFIG_HOME="$PWD/config"
    mkdir -p "$XDG_CONFIG_HOME"
    snapshot
    mkdir "$XDG_CONFIG_HOME/Orvalle Tax"
    echo "[File Options]" >"$XDG_CONFIG_HOME/Orvalle Tax/LQ.conf"
}

case_report_in_linked_documents() {
    mkdir -p "$HOME/.config" papers
    ln -s "$PWD/papers" "$HOME/Papers"
    # shellcheck disable=SC2016 # the file holds $HOME itself
    echo 'XDG_DOCUMENTS_DIR="$HOME/Papers"' >"$HOME/.config/user-dirs.dirs"
    snapshot
    echo pdf >"papers/Schedule D Attachment.pdf"
}

case_record_in_program_folder() {
    mkdir -p "$HOME/.local/share/quillon/DATA/CLIENT" "$HOME/.local/share/other"
    snapshot
    echo taxpayer >"$HOME/.local/share/quillon/DATA/CLIENT/SMITH.mdb"
    echo other >"$HOME/.local/share/other/state"
}

case_record_in_program_folder_of_data_home() {
    export XDG_DATA_HOME="$PWD/data"
    mkdir -p "$XDG_DATA_HOME/quillon/DATA/CENTRAL"
    echo central >"$XDG_DATA_HOME/quillon/DATA/CENTRAL/CENTRAL.MDB"
    snapshot
    echo changed >>"$XDG_DATA_HOME/quillon/DATA/CENTRAL/CENTRAL.MDB"
}

case_export_leftover_removed() {
    mkdir -p "$HOME/Documents"
    echo part >"$HOME/Documents/.~lq-x1y2.tmp"
    snapshot
    rm "$HOME/Documents/.~lq-x1y2.tmp"
}

# case | expected: "passes", or the paths the comparison must name, relative to the case's folder
cases=(
    "other_programs|passes"
    "checkout_in_documents|passes"
    "settings_under_linked_config|home/.config/Orvalle Tax/LQ.conf"
    "settings_folder_made_in_config_home|config/Orvalle Tax;config/Orvalle Tax/LQ.conf"
    "report_in_linked_documents|home/Papers/Schedule D Attachment.pdf"
    "export_leftover_removed|home/Documents/.~lq-x1y2.tmp"
    "record_in_program_folder|home/.local/share/quillon/DATA/CLIENT;home/.local/share/quillon/DATA/CLIENT/SMITH.mdb"
    "record_in_program_folder_of_data_home|data/quillon/DATA/CENTRAL/CENTRAL.MDB"
)

failed=()
fail() {
    echo "FAIL $1: $2" >&2
    [[ " ${failed[*]} " == *" $1 "* ]] || failed+=("$1")
}

for row in "${cases[@]}"; do
    name=${row%%|*}
    expected=${row#*|}
    folder="$root/$name"
    mkdir -p "$folder/home"
    # Not under || nor if: a step of the arrangement that fails stops the case.
    set +e
    (
        set -e
        export HOME="$folder/home"
        unset XDG_CONFIG_HOME XDG_DATA_HOME
        cd "$folder"
        before="$folder/before"
        "case_$name"
        "$watch" compare "$before"
    ) >"$folder/out" 2>&1
    status=$?
    set -e
    said=$(<"$folder/out")
    if [[ $expected == passes ]]; then
        [[ $status -eq 0 && -z $said ]] || fail "$name" "expected to pass, exit $status, said: $said"
        continue
    fi
    [[ $status -eq 1 ]] || fail "$name" "expected exit 1, got $status, said: $said"
    named=$(sed -n 's/^  //p' <<<"$said")
    IFS=';' read -r -a paths <<<"$expected"
    wanted=$(for path in "${paths[@]}"; do echo "$folder/$path"; done)
    [[ $named == "$wanted" ]] || fail "$name" "expected to name:
$wanted
named:
$named"
done

if ((${#failed[@]} > 0)); then
    echo "${#failed[@]} of ${#cases[@]} cases failed" >&2
    exit 1
fi
echo "all ${#cases[@]} cases passed"
