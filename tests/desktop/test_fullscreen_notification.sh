#!/usr/bin/env bash
# Motion while a full-screen window is in front, on a desktop with a
# notification server: the app sends the notification itself, with urgency
# critical (2), the program's picture and the popup's visible time, seen by
# dbus-monitor and by the stand-in server; no popup and no tray balloon show.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"
# shellcheck source=lib/fullscreen.sh
source "$(dirname "$0")/lib/fullscreen.sh"
# shellcheck source=lib/session-bus.sh
source "$(dirname "$0")/lib/session-bus.sh"

desktop_start
bus_start
bus_standin --notifications
bus_monitor

script=$DT_TMP/steps.txt
steps=()
for _ in $(seq 15); do steps+=("5 quiet" "1 2000"); done
sim_script "$script" "${steps[@]}" "1 quiet"
app_settings alertHoldWindow=1 popupDisplayTime=4
app_start KESTRIN_SIM_SCRIPT="$script"
app_window >/dev/null
wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window

pointer_to 960 400
fullscreen_xev
wait_for "$DT_TIMEOUT" "any popup from before the full-screen window to close" not popup_window
calls_before=$(grep -ac '^Notify ' "$BUS_CALLS" || true)

notified() { (($(grep -ac '^Notify ' "$BUS_CALLS") > calls_before)); }
deadline=$((SECONDS + 60))
until notified; do
    popup_window >/dev/null && fail "a popup showed while a full-screen window was in front"
    ((SECONDS < deadline)) || fail "timed out waiting for the notification at the stand-in server"
    sleep 0.1
done
call=$(grep -a '^Notify ' "$BUS_CALLS" | tail -n 1)
dt_log "the server got: $call"
[[ $call == "Notify app=Talvo Kestrin Control replaces="*" icon=none summary=Talvo Kestrin body=Motion Alert! urgency=2 timeout=4000 image=64x64" ]] ||
    fail "the notification should be \"Talvo Kestrin\" / \"Motion Alert!\", urgency 2, 4000 ms, with a 64x64 picture: $call"

# The same call as dbus-monitor saw it on the bus.
seen_on_bus() { [[ -n $(bus_notify_call "Motion Alert!") ]]; }
wait_for "$DT_TIMEOUT" "dbus-monitor to show the Notify call" seen_on_bus
record=$(bus_notify_call "Motion Alert!")
grep -aA1 'string "urgency"' <<<"$record" | grep -aq 'byte 2' ||
    fail "dbus-monitor should show the hint urgency byte 2: $(tr '\n' ' ' <<<"$record" | cut -c1-600)"
grep -aq 'string "Talvo Kestrin"' <<<"$record" || fail "dbus-monitor should show the title \"Talvo Kestrin\""
grep -aq 'int32 4000' <<<"$record" || fail "dbus-monitor should show the expiry 4000 ms"

app_window_of_type _NET_WM_WINDOW_TYPE_TOOLTIP >/dev/null &&
    fail "Qt's tray balloon showed although a notification server runs"
popup_window >/dev/null && fail "a popup showed while a full-screen window was in front"
grep -aqx 'Full Screen or Maximized Window In Play' "$APP_LOG" ||
    fail "the app should log \"Full Screen or Maximized Window In Play\""
# The visible time over, the app takes its notification down.
wait_for "$DT_TIMEOUT" "the app to close its notification after 4 s" grep -aq '^CloseNotification ' "$BUS_CALLS"
cp "$BUS_MONITOR" "$ARTIFACTS/$DT_NAME-dbus-monitor.log"
screenshot "$DT_NAME"
app_running || fail "the app ended during the notification checks"
dt_log "full-screen notification checks passed"
