#!/usr/bin/env bash
# The "not guarding" notification lasts as long as what it says, on Xfce
# with its own notification server: the sensor unplugged (its presence
# file removed), the critical notification is on the screen; plugged in
# again, it goes before the "back" one comes, so one at most is up; unplugged
# once more and the app ended with "&Quit", the notification goes with it;
# likewise when the app is stopped by SIGTERM (a logout, kill), which still
# ends it by that signal.
# Watched on the bus (dbus-monitor) and on the screen (the server's windows).
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start --desktop=xfce
dt_monitor_start "$BUS_MONITOR" "interface='org.freedesktop.Notifications'"

present=$DT_TMP/sensor-present
touch "$present"
steady=$DT_TMP/steady.txt
echo 511 >"$steady"
app_settings alertEnabled=true popupEnabled=false
app_start KESTRIN_SIM_SCRIPT="$steady" KESTRIN_SIM_PRESENT_FILE="$present"
app_window >/dev/null
wait_for "$DT_TIMEOUT" "the app's tray icon in the Xfce tray" tray_registered

LOST="The Kestrin sensor is gone: not guarding until it is back."
BACK="The Kestrin sensor is back: guarding again."
# The notification windows xfce4-notifyd has on the screen.
shown_notifications() { x_search --onlyvisible --class '^xfce4-notifyd$' 2>/dev/null | wc -l || true; }
notifications_shown() { (($(shown_notifications) == $1)); }
# The calls of a member on the bus so far, one a line.
calls_of() { dt_monitor_calls "$BUS_MONITOR" org.freedesktop.Notifications "$1" | grep -a '^method call' || true; }
# Has the app sent a notification with the body TEXT?
notified() { [[ -n $(bus_notify_call "$1") ]]; }

wait_for "$DT_TIMEOUT" "the app to guard (no notification)" grep -aq 'Guard state: Guarding' "$APP_LOG"
notifications_shown 0 || fail "a notification is on the screen while the app guards"

# 1. Unplugged: the critical notification, on the screen.
rm -f "$present"
wait_for "$DT_TIMEOUT" "the notification that the sensor is gone" notified "$LOST"
wait_for "$DT_TIMEOUT" "xfce4-notifyd to show the notification" notifications_shown 1
screenshot statenotification-lost

# 2. Plugged in again: the "not guarding" notification is taken down, then
#    the "back" one comes; one at most on the screen.
touch "$present"
wait_for "$DT_TIMEOUT" "the notification that the sensor is back" notified "$BACK"
closes=$(calls_of CloseNotification | wc -l)
((closes >= 1)) || fail "the \"not guarding\" notification should be closed (CloseNotification) once the sensor is back"
first_close=$(awk '/^method call/ && /member=CloseNotification/ { print NR; exit }' "$BUS_MONITOR")
back_at=$(grep -anF "string \"$BACK\"" "$BUS_MONITOR" | head -n 1 | cut -d: -f1)
((first_close < back_at)) || fail "the \"not guarding\" notification should go before the \"back\" one comes"
wait_for "$DT_TIMEOUT" "one notification on the screen, the \"back\" one" notifications_shown 1
screenshot statenotification-back

# 3. Unplugged again, then "&Quit": the notification goes with the app.
rm -f "$present"
lost_calls() { (($(grep -acF "string \"$LOST\"" "$BUS_MONITOR") >= 2)); }
wait_for "$DT_TIMEOUT" "the second notification that the sensor is gone" lost_calls
wait_for "$DT_TIMEOUT" "xfce4-notifyd to show the notification" notifications_shown 1
closes=$(calls_of CloseNotification | wc -l)
tray_menu_choose Quit
app_wait_exit
[[ $APP_STATUS == 0 ]] || fail "\"&Quit\" should end the app with code 0, got $APP_STATUS"
(($(calls_of CloseNotification | wc -l) > closes)) || fail "the app should close its \"not guarding\" notification when it quits"
wait_for "$DT_TIMEOUT" "the notification to leave the screen after \"&Quit\"" notifications_shown 0
screenshot statenotification-after-quit

# 4. Started again, unplugged, then stopped by SIGTERM: the notification
#    goes as with "&Quit", and the app ends by the signal.
touch "$present"
app_start KESTRIN_SIM_SCRIPT="$steady" KESTRIN_SIM_PRESENT_FILE="$present"
wait_for "$DT_TIMEOUT" "the app's tray icon in the Xfce tray" tray_registered
guarding_runs() { (($(grep -ac 'Guard state: Guarding' "$APP_LOG") >= 3)); }
wait_for "$DT_TIMEOUT" "the second run to guard" guarding_runs
rm -f "$present"
third_lost() { (($(grep -acF "string \"$LOST\"" "$BUS_MONITOR") >= 3)); }
wait_for "$DT_TIMEOUT" "the second run's notification that the sensor is gone" third_lost
wait_for "$DT_TIMEOUT" "xfce4-notifyd to show the notification of the second run" notifications_shown 1
closes=$(calls_of CloseNotification | wc -l)
kill -TERM "$APP_PID"
app_wait_exit
[[ $APP_STATUS == 143 ]] || fail "SIGTERM should end the app by that signal (status 143), got $APP_STATUS"
(($(calls_of CloseNotification | wc -l) > closes)) || fail "the app should close its \"not guarding\" notification when SIGTERM stops it"
wait_for "$DT_TIMEOUT" "the notification to leave the screen after SIGTERM" notifications_shown 0
grep -aq 'Stop asked by signal 15' "$APP_LOG" || fail "the app should say that a signal stopped it"
screenshot statenotification-after-sigterm
dt_log "state notification checks passed"
