#!/usr/bin/env bash
# Daily use from the tray: a start with --hidden (no panel mapped, the tray
# icon there, a second --hidden start showing nothing, a click shows the
# panel); "Start at login" writing and
# removing the autostart file, naming the program that wrote it, and
# written anew at start where it names a program that is gone; a pause with the simulated sensor moving
# (no alert while paused, alerts again once resumed, the stored master
# switch untouched); the alerts kept in the history that --history prints;
# "Recent alerts" open while an alert comes (left as it is, the entry there
# at the next opening).
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start
autostart=$APP_CONFIG/autostart/kestrin-control.desktop
history_file=$APP_STATE/kestrin-control/alerts.log
history_lines() { if [[ -e $history_file ]]; then grep -c 'popup=' "$history_file" || true; else echo 0; fi; }

# --- Run 1: --hidden, then start at login.
app_settings
app_start --hidden
wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window
icon=$(tray_icon_window)
# The panel, had it been shown, was mapped before the icon was embedded.
wait_for "$DT_TIMEOUT" "the app to say it started hidden" grep -q "started hidden: the panel waits in the tray" "$APP_LOG"
[[ -z $(xdotool search --onlyvisible --name "^$APP_TITLE\$" 2>/dev/null) ]] ||
    fail "--hidden mapped the panel window"
screenshot dailyuse-hidden-start
# A second start with --hidden (a login while a copy runs) ends at once and
# leaves the panel hidden.
status=0
app_env env KESTRIN_SIM_ABSENT=1 timeout 60 "$DT_SOURCE_DIR/scripts/run-simulated.sh" --verbose --hidden \
    >>"$APP_LOG" 2>&1 || status=$?
((status == 0)) || fail "a second start with --hidden should end with 0, got $status"
[[ -z $(xdotool search --onlyvisible --name "^$APP_TITLE\$" 2>/dev/null) ]] ||
    fail "a second start with --hidden showed the running copy's panel"
click_window_centre "$icon" 1
win=$(app_window)
wait_for "$DT_TIMEOUT" "the panel shown by a click on the tray icon" is_viewable "$win"

# "Start at login" is the menu's third entry (after "&Settings" and
# "Pause alerts"); its check mark follows the file.
[[ ! -e $autostart ]] || fail "an autostart file exists before it was asked for"
tray_menu_pick 3
wait_for "$DT_TIMEOUT" "\"Start at login\" to write $autostart" test -s "$autostart"
grep -qE '^Exec=.*kestrin-control"? --hidden$' "$autostart" ||
    fail "the autostart entry does not start the program hidden: $(grep Exec "$autostart")"
# The build folder is not on PATH: the entry names this program by its path.
program=$(readlink -f "$KESTRIN_BIN")
names_program() { grep -qxF -e "Exec=$program --hidden" -e "Exec=\"$program\" --hidden" "$autostart"; }
names_program ||
    fail "the autostart entry does not name $program: $(grep Exec "$autostart")"
grep -qxF "Comment=Start Kestrin Control in the system tray at login" "$autostart" ||
    fail "the autostart entry is not the packaged one"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$autostart" || fail "the written autostart entry does not validate"
fi
menu=$(tray_menu_open)
screenshot_settled dailyuse-tray-menu-start-at-login "$menu"
xdotool key Escape
wait_for "$DT_TIMEOUT" "Escape to close the tray menu" not tray_menu_window
tray_menu_pick 3
wait_for "$DT_TIMEOUT" "\"Start at login\" unticked to remove $autostart" not test -e "$autostart"
tray_menu_quit
app_wait_exit
[[ $APP_STATUS == 0 ]] || fail "Quit should end the app with code 0, got $APP_STATUS"

# --- Run 2: a pause while the room moves. A step of motion every 6 s;
# hold time and popup time 1 s, so every step raises an alert. Each alert
# popup that shows closes an open menu (Qt closes open menus whenever a
# window other than a menu, tool or tool tip is shown), so the menu work
# below starts just after a popup has come up and is done before the next.
script=$DT_TMP/steps.txt
rows=("3 quiet")
for ((i = 0; i < 40; i++)); do rows+=("5 quiet" "1 2000"); done
rows+=("1 quiet")
sim_script "$script" "${rows[@]}"
app_settings alertHoldWindow=1 popupDisplayTime=1
settings_before=$(cat "$APP_SETTINGS_FILE")
# An entry left by a copy since removed (a clone deleted): the start puts
# it right for the running program.
mkdir -p "$(dirname "$autostart")"
sed "s|^Exec=.*|Exec=$DT_TMP/gone/build/kestrin-control --hidden|" \
    "$DT_SOURCE_DIR/packaging/kestrin-control-autostart.desktop" >"$autostart"
app_start KESTRIN_SIM_SCRIPT="$script"
win=$(app_window)
names_program ||
    fail "the start left an autostart entry for a program that is gone: $(grep Exec "$autostart")"
rm "$autostart"
popup_up() { local p; p=$(popup_window) && is_viewable "$p"; }
alerts_past() { (($(history_lines) > $1)); }
# Waits for the next alert popup to come up: the next is then 6 s away.
next_popup() {
    wait_for 60 "the alert popup to close" not popup_up
    wait_for 60 "the next alert popup" popup_up
}
wait_for 60 "the first alert of the moving room" alerts_past 0

# "Pause alerts" (2), its submenu opened with Right, "Until resumed" (3).
next_popup
tray_menu_open >/dev/null
xdotool key Down Down Right
sleep 0.5
screenshot dailyuse-pause-submenu
xdotool key Down Down Return
wait_for "$DT_TIMEOUT" "the tray menu to close" not tray_menu_window
wait_for "$DT_TIMEOUT" "the last popup to close" not popup_up
wait_for "$DT_TIMEOUT" "the app to say alerts are paused" grep -q "alerts paused until resumed" "$APP_LOG"
paused_at=$(history_lines)
screenshot dailyuse-paused-tray "$icon"
dt_log "paused after $paused_at alerts"
# At least two steps come and go while paused: no popup, nothing recorded.
deadline=$((SECONDS + 13))
while ((SECONDS < deadline)); do
    ! popup_up || fail "an alert popup showed while alerts were paused"
    sleep 0.1
done
(($(history_lines) == paused_at)) || fail "alerts were recorded while paused: $paused_at, then $(history_lines)"
app_running || fail "the app ended while paused"
[[ $(cat "$APP_SETTINGS_FILE") == "$settings_before" ]] || fail "the pause changed the stored settings"
grep -qxF "alertEnabled=true" "$APP_SETTINGS_FILE" || fail "the stored master switch is no longer on"

# "Resume alerts" stands third while paused.
tray_menu_pick 3
wait_for 30 "an alert after resuming" alerts_past "$paused_at"
wait_for "$DT_TIMEOUT" "the alert popup after resuming" popup_up
# "Recent alerts" (4, with "Resume alerts" gone again), for a person to see.
next_popup
tray_menu_open >/dev/null
xdotool key Down Down Down Down Right
sleep 0.5
screenshot dailyuse-recent-alerts
xdotool key Escape Escape
wait_for "$DT_TIMEOUT" "Escape to close the tray menu" not tray_menu_window
next_popup
tray_menu_quit
app_wait_exit
[[ $APP_STATUS == 0 ]] || fail "Quit should end the app with code 0, got $APP_STATUS"

# --- What --history says about it: one line per alert, newest first.
app_env "$KESTRIN_BIN" --history >"$DT_TMP/history.txt" 2>"$DT_TMP/history.err" ||
    fail "--history ended with $?: $(cat "$DT_TMP/history.err")"
cp "$DT_TMP/history.txt" "$ARTIFACTS/dailyuse-history.txt"
lines=$(wc -l <"$DT_TMP/history.txt")
((lines == $(history_lines))) || fail "--history printed $lines lines for $(history_lines) alerts"
grep -qE '^(Today|Yesterday) [0-2][0-9]:[0-5][0-9]:[0-5][0-9] popup$' "$DT_TMP/history.txt" ||
    fail "--history lines are not as expected: $(head -n 3 "$DT_TMP/history.txt")"

# --- Run 3: "Recent alerts" open while an alert comes. No popup (which
# would close the menu), a step of motion every 5 s.
rows=("3 quiet")
for ((i = 0; i < 20; i++)); do rows+=("4 quiet" "1 2000"); done
sim_script "$script" "${rows[@]}"
app_settings alertHoldWindow=1 popupEnabled=false
# A history of this run only, so that the submenu stays below its ten rows.
rm -f "$history_file"
app_start KESTRIN_SIM_SCRIPT="$script"
win=$(app_window)
# The geometry of each open menu window of the app, one a line.
menu_geometries() {
    local w
    for w in $(app_visible_windows); do
        if [[ $(prop "$w" _NET_WM_WINDOW_TYPE) == *_NET_WM_WINDOW_TYPE_POPUP_MENU* ]]; then geometry "$w"; fi
    done | sort
}
two_menus() { (($(menu_geometries | wc -l) == 2)); }
# The open submenu's height: the one menu window that is not the tray menu.
submenu_height() { menu_geometries | grep -vxF "$(geometry "$(tray_menu_window)")" | awk '{ print $4 }'; }
open_recent_alerts() {
    tray_menu_open >/dev/null
    xdotool key Down Down Down Down Right
    wait_for "$DT_TIMEOUT" "the \"Recent alerts\" submenu" two_menus
}
wait_for 60 "the first alert of the moving room" alerts_past 0
# Just after an alert, so that the next comes while the menu is open.
seen=$(history_lines)
wait_for 60 "the next alert" alerts_past "$seen"
open_recent_alerts
before=$(menu_geometries)
rows_before=$(submenu_height)
seen=$(history_lines)
wait_for 60 "an alert while the submenu is open" alerts_past "$seen"
screenshot_settled dailyuse-recent-alerts-during-alert "$(tray_menu_window)"
two_menus || fail "an alert closed the open \"Recent alerts\" submenu"
[[ $(menu_geometries) == "$before" ]] ||
    fail "an alert changed the open menus: $before, then $(menu_geometries)"
screenshot dailyuse-recent-alerts-open
xdotool key Escape Escape
wait_for "$DT_TIMEOUT" "Escape to close the tray menu" not tray_menu_window
# Opened again, the submenu holds the new entry: one row taller.
open_recent_alerts
rows_after=$(submenu_height)
((rows_after > rows_before)) ||
    fail "the submenu reopened after an alert is not taller: $rows_before, then $rows_after pixels"
screenshot dailyuse-recent-alerts-reopened
xdotool key Escape Escape
wait_for "$DT_TIMEOUT" "Escape to close the tray menu" not tray_menu_window
tray_menu_quit
app_wait_exit
[[ $APP_STATUS == 0 ]] || fail "Quit should end the app with code 0, got $APP_STATUS"
dt_log "daily use checks passed"
