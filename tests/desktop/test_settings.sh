#!/usr/bin/env bash
# Settings survive a restart: tick "Play Sound" on a fresh account, OK,
# "&Quit" from the tray (which ends the process at once), start again, and
# "Test Indicator" plays the chime.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start --sound
[[ ! -e "$APP_SETTINGS_FILE" ]] || fail "the run should start without a settings file"

app_start
win=$(app_window)
# "Play Sound": the check box at (20, 60) in "Alert Indicators" at (10, 160).
click_page "$win" 50 228
click_bottom_button "$win" ok
wait_for "$DT_TIMEOUT" "OK to hide the window to the tray" is_unmapped "$win"
tray_menu_quit
app_wait_exit
[[ $APP_STATUS == 0 ]] || fail "Quit should end the app with code 0, got $APP_STATUS"
[[ -e "$APP_SETTINGS_FILE" ]] || fail "OK should have written the settings file"
grep -qx 'soundEnabled=true' "$APP_SETTINGS_FILE" ||
    fail "the settings file should hold soundEnabled=true after ticking \"Play Sound\" and OK: $(tr '\n' ' ' <"$APP_SETTINGS_FILE")"

app_start
win=$(app_window)
rec=$DT_TMP/monitor.raw
record_sink "$rec"
click_test_indicator "$win"
wait_for "$DT_TIMEOUT" "the chime after the restart (\"Play Sound\" kept ticked)" loud "$rec"
dt_log "settings checks passed"
