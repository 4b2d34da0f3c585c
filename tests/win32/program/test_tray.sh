#!/usr/bin/env bash
# The tray icon of the Windows program under Wine: after OK hides the panel,
# a left click on the icon shows it again; a right click opens the menu,
# whose last entry, Quit, ends the program with code 0.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

settings_clear
program_copy
app_start
win=$(panel_ready)
click_bottom_button "$win" ok
wait_for "$WT_TIMEOUT" "OK to hide the panel" is_unmapped "$win"
app_running || fail "the program ended with OK"

click_tray_icon 1
wait_for "$WT_TIMEOUT" "a left click on the tray icon to show the panel" panel_window
win=$(panel_window)
screenshot panel-from-tray
click_bottom_button "$win" ok
wait_for "$WT_TIMEOUT" "OK to hide the panel again" is_unmapped "$win"

click_tray_icon 3
wait_for "$WT_TIMEOUT" "a right click on the tray icon to open its menu" menu_window
menu=$(menu_window)
screenshot tray-menu
read -r _ _ w h < <(geometry "$menu")
# The last entry, "&Quit", a few pixels above the menu's bottom edge.
click_in "$menu" $((w / 2)) $((h - 10))
app_wait_exit
[[ $APP_STATUS == 0 ]] || fail "Quit in the tray menu should end the program with code 0, got $APP_STATUS"
wt_log "tray checks passed"
