#!/usr/bin/env bash
# Motion alerts on one desktop (KESTRIN_DESKTOP: openbox, xfce or plasma),
# from the simulated sensor: over a full-screen window no popup shows, and
# the message reaches the desktop's notification server with urgency
# critical and the popup's visible time (dbus-monitor), or shows as the
# tray's own balloon where there is no notification server.
# shellcheck source=../lib/desktop-env.sh
source "$(dirname "$0")/../lib/desktop-env.sh" "$@"
# shellcheck source=../lib/fullscreen.sh
source "$(dirname "$0")/../lib/fullscreen.sh"

desktop_start
name=$DT_DESKTOP
has_bus=0
[[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && has_bus=1

if ((has_bus)); then
    dt_monitor_start "$BUS_MONITOR" "interface='org.freedesktop.Notifications',member='Notify'"
else
    : >"$BUS_MONITOR"
fi

# --- Over a full-screen window: motion every 8 s, so alerts keep coming
# once the full-screen window is in front, however long the set-up takes.
steps=()
for _ in $(seq 12); do steps+=("7 quiet" "1 2000"); done
script=$DT_TMP/steps.txt
sim_script "$script" "${steps[@]}" "1 quiet"
app_settings popupEnabled=true alertHoldWindow=1 popupDisplayTime=5
app_start KESTRIN_SIM_SCRIPT="$script"
app_window >/dev/null
pointer_to 960 400
fullscreen_xev
FULLSCREEN_PID=$DT_LAST_PID
covers_screen() { [[ $(geometry "$1") == "0 0 $SCREEN_W $SCREEN_H" ]]; }
wait_for "$DT_TIMEOUT" "xev to cover the screen" covers_screen "$FULLSCREEN_WIN"
# A popup of an alert from before may still be up for its 5 s.
wait_for "$DT_TIMEOUT" "any popup from before the full-screen window to close" not popup_window
message=
deadline=$((SECONDS + 60))
until [[ -n "$message" ]]; do
    popup_window >/dev/null && fail "a popup showed while a full-screen window was in front"
    if ((has_bus)); then
        [[ -z $(bus_notify_call "Motion Alert!") ]] || message=notification
    else
        message=$(app_window_of_type _NET_WM_WINDOW_TYPE_TOOLTIP) || message=
    fi
    ((SECONDS < deadline)) || fail "timed out waiting for the message over the full-screen window"
    sleep 0.1
done
if ((has_bus)); then
    # The call in full: the arguments of Notify in their order.
    call=$(bus_notify_call "Motion Alert!")
    dt_log "Notify: $(tr -s ' \n' ' ' <<<"$call" | cut -c1-400)"
    [[ $call == *'string "Talvo Kestrin"'*'string "Motion Alert!"'* ]] ||
        fail "the notification should have the title \"Talvo Kestrin\" and the text \"Motion Alert!\": $call"
    tr -s ' \n' ' ' <<<"$call" | grep -q 'string "urgency" variant byte 2 )' ||
        fail "the notification should have the hint urgency 2 (critical): $call"
    [[ $(tail -n 1 <<<"$call" | tr -s ' ') == " int32 5000" ]] ||
        fail "the notification should expire after the popup's visible time (int32 5000): $call"
    # Time for the server to draw it.
    sleep 1
    screenshot "$name-notification"
    cp "$BUS_MONITOR" "$ARTIFACTS/$name-dbus-monitor.log"
else
    screenshot_settled "$name-notification" "$message"
fi
popup_window >/dev/null && fail "a popup showed while a full-screen window was in front"
app_running || fail "the app ended during the full-screen checks"
kill -TERM "$FULLSCREEN_PID"
wait_for "$DT_TIMEOUT" "the full-screen xev window to go" not is_viewable "$FULLSCREEN_WIN"
tray_menu_choose Quit
app_wait_exit
[[ $APP_STATUS == 0 ]] || fail "\"&Quit\" should end the app with code 0, got $APP_STATUS"

dt_log "$name alert checks passed"
