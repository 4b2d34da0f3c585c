#!/usr/bin/env bash
# A desktop without a system tray (the tray host gone): the app says once,
# a moment after start, that it keeps running minimised and how to get a
# tray on the desktop it is on: as a desktop notification where a
# notification server runs, else in a message box. The notice goes away by
# itself after a while, and an alert takes it down so it never covers one.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"
# shellcheck source=lib/session-bus.sh
source "$(dirname "$0")/lib/session-bus.sh"

desktop_start
# No tray: end the tray host this test started.
while read -r pgid; do
    [[ $(ps -o comm= -p "$pgid" 2>/dev/null) == trayer ]] && kill -TERM -- "-$pgid"
done <"$DT_GROUPS"
wait_for "$DT_TIMEOUT" "the tray host to let go of _NET_SYSTEM_TRAY_S0" not dt_tray_owned

# A message box of the app titled "Talvo Kestrin Control".
notice_window() {
    local w
    for w in $(x_search --onlyvisible --class '^kestrin-control$' 2>/dev/null); do
        if [[ $(xprop -id "$w" WM_NAME 2>/dev/null) == *'"Talvo Kestrin Control"' ]]; then
            printf '0x%x\n' "$w"
            return 0
        fi
    done
    return 1
}
notices() { grep -ac '^No system tray: telling the user$' "$APP_LOG" || true; }

# --- No notification server: the message box, which goes by itself.
app_start
app_window >/dev/null
wait_for "$DT_TIMEOUT" "the message box that there is no tray" notice_window
shown_at=$SECONDS
screenshot_settled notray-message "$(notice_window)"
(($(notices) == 1)) || fail "the app should say once that there is no tray, said $(notices) times"
wait_for $((DT_TIMEOUT + 20)) "the message box to go away by itself (after 20 s)" not notice_window
dt_log "the message box went away by itself $((SECONDS - shown_at)) s after it showed"
kill -TERM "$APP_PID"
app_wait_exit

# --- With a notification server, on MATE: one notification naming MATE's
# remedy, for 20 s, no message box; the alert that comes takes it down.
bus_start
bus_standin --notifications
script=$DT_TMP/step.txt
sim_script "$script" "8 quiet" "1 2000" "60 quiet"
app_settings popupEnabled=true popupDisplayTime=5
app_start XDG_CURRENT_DESKTOP=MATE KESTRIN_SIM_SCRIPT="$script"
app_window >/dev/null
told() { bus_calls_have "body=This desktop has no system tray"; }
wait_for "$DT_TIMEOUT" "the notification that there is no tray" told
call=$(grep -a '^Notify ' "$BUS_CALLS" | tail -n 1)
[[ $call == *"summary=Talvo Kestrin Control body=This desktop has no system tray"*'on MATE, add the "Notification Area" applet to a panel'*"urgency=1 timeout=20000"* ]] ||
    fail "the notice should be a normal notification for 20 s naming MATE's \"Notification Area\" applet: $call"
[[ $call != *GNOME* ]] || fail "on MATE the notice should not name GNOME's remedy: $call"
sleep 1
(($(grep -ac '^Notify ' "$BUS_CALLS") == 1)) || fail "the app should notify once, did $(grep -ac '^Notify ' "$BUS_CALLS") times"
notice_window >/dev/null && fail "a message box showed although a notification server runs"
wait_for "$DT_TIMEOUT" "the alert popup on motion" popup_window
wait_for "$DT_TIMEOUT" "the alert to take the notice down (CloseNotification)" grep -aq '^CloseNotification ' "$BUS_CALLS"
app_running || fail "the app ended during the no-tray checks"
dt_log "no-tray checks passed"
