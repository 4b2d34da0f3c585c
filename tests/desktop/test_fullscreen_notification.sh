#!/usr/bin/env bash
# Motion while a full-screen window is in front, on a desktop with a
# notification server: the app sends the notification itself, with urgency
# critical (2), the program's picture and the popup's visible time, seen by
# dbus-monitor and by the stand-in server. No tray balloon shows. Whether
# the popup shows as well goes by the server's name (GetServerInformation):
# over a server seen to show critical notifications over full screen (as
# Xfce's) none does; over one that hides them (as Cinnamon's) the popup
# shows above the full-screen window, in its corner, as a window the window
# manager does not manage, without the focus, on the screen as a person
# sees it, and the overlay hook (the test library) is still handed the
# full-screen window's process. The app says once which way it warns.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"
# shellcheck source=lib/fullscreen.sh
source "$(dirname "$0")/lib/fullscreen.sh"
# shellcheck source=lib/session-bus.sh
source "$(dirname "$0")/lib/session-bus.sh"

desktop_start
bus_start
bus_monitor
# The program laid out as installed, with the test hook library
# (tests/hooklib/CMakeLists.txt).
staged=$DT_BINARY_DIR/tests/hooklib/program
[[ -x $staged/kestrin-control ]] || fail "the program with the test hook library is missing from $staged (build first)"

#   server name          popup too   what the app says
servers=(
    "Xfce Notify Daemon|no|the notification of \"Xfce Notify Daemon\", which shows critical notifications there"
    "cinnamon|yes|the notification of \"cinnamon\" and the popup above the window: that server does not show notifications there"
)

script=$DT_TMP/steps.txt
steps=()
for _ in $(seq 20); do steps+=("5 quiet" "1 2000"); done
sim_script "$script" "${steps[@]}" "1 quiet"
app_settings alertHoldWindow=1 popupDisplayTime=4
hooklog=$DT_TMP/hook.log
: >"$hooklog"
# The default picture (0, 684 x 528) at size 20 in the work area's corner.
read -r pw ph < <(popup_size 20 684 528)
read -r px py < <(workarea_corner "$pw" "$ph")

standin_pid=
first=1
for row in "${servers[@]}"; do
    IFS='|' read -r server popup_too said <<<"$row"
    # Another server takes the name: the app asks its name again.
    if [[ -n $standin_pid ]]; then
        kill -TERM "$standin_pid"
        wait_for "$DT_TIMEOUT" "the stand-in server to let go of its name" not bus_owned org.freedesktop.Notifications
    fi
    bus_standin --notifications --server-name "$server"
    standin_pid=$DT_LAST_PID
    if ((first)); then
        first=0
        app_start KESTRIN_SIM_SCRIPT="$script" KESTRIN_HOOK_LOG="$hooklog" KESTRIN_BUILD_DIR="$staged"
        app_window >/dev/null
        wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window
        pointer_to 960 400
        fullscreen_xev
        import -window root "$DT_TMP/fullscreen.png"
    fi
    wait_for "$DT_TIMEOUT" "any popup from before to close" not popup_window
    calls_before=$(grep -ac '^Notify ' "$BUS_CALLS" || true)
    hooked_before=$(grep -ac '^HookIntoProcess xev$' "$hooklog" || true)

    notified() { (($(grep -ac '^Notify ' "$BUS_CALLS") > calls_before)); }
    deadline=$((SECONDS + 60))
    until notified; do
        [[ $popup_too == yes ]] || ! popup_window >/dev/null || fail "a popup showed over the full-screen window with \"$server\""
        ((SECONDS < deadline)) || fail "timed out waiting for the notification at the stand-in server \"$server\""
        sleep 0.1
    done
    call=$(grep -a '^Notify ' "$BUS_CALLS" | tail -n 1)
    dt_log "\"$server\" got: $call"
    [[ $call == "Notify app=Talvo Kestrin Control replaces="*" icon=none summary=Talvo Kestrin body=Motion Alert! urgency=2 timeout=4000 image=64x64" ]] ||
        fail "the notification should be \"Talvo Kestrin\" / \"Motion Alert!\", urgency 2, 4000 ms, with a 64x64 picture: $call"

    if [[ $popup_too == yes ]]; then
        wait_for "$DT_TIMEOUT" "the popup above the full-screen window with \"$server\"" popup_window
        popup=$(popup_window)
        check_popup_above_fullscreen "$popup" "$px" "$py" "$pw" "$ph"
        # On the screen: the popup's corner is no longer the white of the
        # full-screen window, and its place holds the picture.
        import -window root "$DT_TMP/with-popup.png"
        cp "$DT_TMP/with-popup.png" "$ARTIFACTS/fullscreen-popup-above.png"
        convert "$DT_TMP/fullscreen.png" -crop "${pw}x${ph}+${px}+${py}" +repage "$DT_TMP/place-before.png"
        convert "$DT_TMP/with-popup.png" -crop "${pw}x${ph}+${px}+${py}" +repage "$DT_TMP/place-during.png"
        changed=$(compare -metric AE -fuzz 10% "$DT_TMP/place-before.png" "$DT_TMP/place-during.png" null: 2>&1) || true
        ((${changed%% *} > pw * ph / 3)) ||
            fail "the screen should show the popup over the full-screen window at $px,$py ($changed of $((pw * ph)) pixels changed): see fullscreen-popup-above.png"
        dt_log "over the full-screen window $changed of $((pw * ph)) pixels of the popup's place show it"
        hooked() { (($(grep -ac '^HookIntoProcess xev$' "$hooklog") > hooked_before)); }
        wait_for "$DT_TIMEOUT" "the hook library to receive HookIntoProcess xev with the popup up" hooked
        wait_for "$DT_TIMEOUT" "the popup to close after 4 s" not popup_window
    else
        sleep 1
        popup_window >/dev/null && fail "a popup showed over the full-screen window with \"$server\""
    fi
    app_window_of_type _NET_WM_WINDOW_TYPE_TOOLTIP >/dev/null &&
        fail "Qt's tray balloon showed although a notification server runs"
    said_lines=$(grep -acxF "Over a full-screen window the warning is $said" "$APP_LOG" || true)
    ((said_lines == 1)) || fail "the app should say once \"Over a full-screen window the warning is $said\", said it $said_lines times"
done

# The same call as dbus-monitor saw it on the bus.
seen_on_bus() { [[ -n $(bus_notify_call "Motion Alert!") ]]; }
wait_for "$DT_TIMEOUT" "dbus-monitor to show the Notify call" seen_on_bus
record=$(bus_notify_call "Motion Alert!")
grep -aA1 'string "urgency"' <<<"$record" | grep -aq 'byte 2' ||
    fail "dbus-monitor should show the hint urgency byte 2: $(tr '\n' ' ' <<<"$record" | cut -c1-600)"
grep -aq 'string "Talvo Kestrin"' <<<"$record" || fail "dbus-monitor should show the title \"Talvo Kestrin\""
grep -aq 'int32 4000' <<<"$record" || fail "dbus-monitor should show the expiry 4000 ms"
grep -aqx 'Full Screen or Maximized Window In Play' "$APP_LOG" ||
    fail "the app should log \"Full Screen or Maximized Window In Play\""
# The visible time over, the app takes its notification down.
wait_for "$DT_TIMEOUT" "the app to close its notification after 4 s" grep -aq '^CloseNotification ' "$BUS_CALLS"
cp "$BUS_MONITOR" "$ARTIFACTS/$DT_NAME-dbus-monitor.log"
app_running || fail "the app ended during the notification checks"
dt_log "full-screen notification checks passed"
