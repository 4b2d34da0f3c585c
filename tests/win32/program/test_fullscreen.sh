#!/usr/bin/env bash
# A full-screen program in front when the sensor sees motion: the Windows
# program under Wine gives its tray message instead of the popup (Wine shows
# no balloon over a full-screen window: the log line says it), asks the
# overlay hook library beside it (the recording stand-in of tests/hooklib)
# to hook into the program in front, and releases the hook when the popup
# time ends. The hook library is taken from the program's own folder only:
# one in the current folder is not loaded.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# --- A hook library in the current folder alone is not loaded.
settings_clear
program_copy
hook_library_in "$WT_TMP"
app_start
panel_ready >/dev/null
wait_for "$WT_TIMEOUT" "the hook library's load result in the log" log_has "HookLib? "
log_has "HookLib?  false" || fail "the program loaded CaptureDllWrapper.dll from the current folder"
app_kill
rm -f "$WT_TMP/CaptureDllWrapper.dll"

# --- Beside the program it is, and a full-screen window in front turns the
# popup into the tray message.
# A step every 16 s, whenever the full-screen window came to be in front.
script=$WT_TMP/steps.txt
sim_script "$script" "15 quiet" "1 2000"
echo repeat >>"$script"
settings_store popupDisplayTime=4
program_copy --sim "$script"
hook_library_in "$APP_DIR"
app_start
panel_ready >/dev/null
log_has "HookLib?  true" || fail "the program did not load CaptureDllWrapper.dll from its own folder"
wait_for "$WT_TIMEOUT" "the guard state \"Guarding\"" log_has "Guard state: Guarding"
stage_start fullscreen
wait_for "$WT_TIMEOUT" "the alert with the full-screen window in front" log_has "Full Screen or Maximized Window In Play"
# The popup would be up for 4 s from the alert on.
sleep 1
screenshot tray-message
popup=$(popup_window) && fail "the popup showed although a full-screen window was in front"
wait_for "$WT_TIMEOUT" "the hook request for the program in front" hook_called "HookIntoProcess win32_stage.exe"
wait_for "$WT_TIMEOUT" "the hook's release when the popup time ends" hook_called "UnhookFromProcess win32_stage.exe"
app_running || fail "the program ended during the alert"
wt_log "full-screen checks passed"
