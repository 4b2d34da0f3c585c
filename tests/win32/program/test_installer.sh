#!/usr/bin/env bash
# The Windows installer under Wine: a silent install puts the program folder
# under Program Files\Talvo\Kestrin Control with a start menu entry and an
# entry in the list of installed programs; the installed program starts and
# shows its panel; the uninstaller takes away what was installed, and
# leaves a hook library the user put beside the program.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

installer=$(ls "$WT_WINDOWS"/kestrin-control-*-setup.exe 2>/dev/null | head -n 1)
[[ -n "$installer" ]] || fail "no installer in $WT_WINDOWS"
programs=$WINEPREFIX/drive_c/Program\ Files
target="$programs/Talvo/Kestrin Control"
menu_entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Talvo/Kestrin Control.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KestrinControl'
registered() { wine reg query "$uninstall_key" /v DisplayName 2>/dev/null | tr -d '\r' | grep -q 'Talvo Kestrin Control'; }

# Whatever an earlier run left.
rm -rf "$programs/Talvo" "$(dirname "$menu_entry")"
wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
settings_clear

wt_log "installing $(basename "$installer")"
wine "$installer" /S </dev/null >"$WT_TMP/install.log" 2>&1 || fail "the installer ended with an error"
installed_files=$(cd "$target" 2>/dev/null && find . -type f | sort) || fail "nothing was installed in $target"
shipped_files=$( (cd "$WT_WINDOWS/kestrin-control" && find . -type f; echo ./uninstall.exe) | sort)
[[ "$installed_files" == "$shipped_files" ]] ||
    { diff <(echo "$shipped_files") <(echo "$installed_files") >&2; fail "the installed files differ from the program folder (+ uninstall.exe)"; }
[[ -f "$menu_entry" ]] || fail "no start menu entry Talvo\\Kestrin Control"
registered || fail "no entry in the list of installed programs ($uninstall_key)"

# The installed program runs.
APP_DIR=$target
app_start
win=$(panel_ready)
screenshot installed "$win"
app_kill

# The uninstaller (it runs on from a copy of itself and returns at once).
touch "$target/CaptureDllWrapper.dll"
wine "$target/uninstall.exe" /S </dev/null >"$WT_TMP/uninstall.log" 2>&1 || fail "the uninstaller ended with an error"
uninstalled() { [[ ! -e "$target/kestrin-control.exe" && ! -e "$target/uninstall.exe" && ! -e "$menu_entry" ]]; }
wait_for "$WT_TIMEOUT" "the uninstaller to remove the program and its start menu entry" uninstalled
wait_for "$WT_TIMEOUT" "the uninstaller to remove its entry from the list of installed programs" not registered
left=$(cd "$target" && find . | sort)
[[ "$left" == ". ./CaptureDllWrapper.dll" || "$left" == $'.\n./CaptureDllWrapper.dll' ]] ||
    fail "after uninstalling, the program folder should hold only the user's CaptureDllWrapper.dll, holds: $left"
rm -rf "$programs/Talvo"
wt_log "installer checks passed"
