#!/usr/bin/env bash
# Motion alerts on one desktop with a session bus (KESTRIN_DESKTOP: xfce,
# plasma, mate, cinnamon or lxqt; openbox's are test_fullscreen.sh's and
# test_windowswitch.sh's), from the simulated sensor:
# - over a full-screen window the message reaches the desktop's
#   notification server with urgency critical and the popup's visible time
#   (dbus-monitor); where the server does not show it there (MATE's,
#   Cinnamon's) the popup shows above the full-screen window, in its
#   corner, unmanaged and without the focus, elsewhere no popup shows; and
#   a capture of the whole screen shows the warning over the window;
# - popup and window switch: the window that was in front goes out of
#   sight and stays so for the popup's visible time (the desktop shown,
#   _NET_SHOWING_DESKTOP 1, or on KWin, which ends show-desktop when a
#   window opens, every window minimised), a file manager is asked for (on
#   the session bus, where the desktop's own opens a real window, or
#   xdg-open started), and the popup stays up in its corner, not
#   activated, for its visible time.
# shellcheck source=../lib/desktop-env.sh
source "$(dirname "$0")/../lib/desktop-env.sh" "$@"
# shellcheck source=../lib/fullscreen.sh
source "$(dirname "$0")/../lib/fullscreen.sh"
# shellcheck source=../lib/windowswitch.sh
source "$(dirname "$0")/../lib/windowswitch.sh"

desktop_start
name=$DT_DESKTOP
[[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || fail "the $name desktop should have a session bus"

# How each desktop warns over a full-screen window: the message alone, or
# the message and the popup above the window.
#   desktop    popup too
ways=(
    "xfce      no"
    "plasma    no"
    "lxqt      no"
    "mate      yes"
    "cinnamon  yes"
)
popup_too=
for row in "${ways[@]}"; do
    read -r desktop too <<<"$row"
    [[ $desktop == "$name" ]] && popup_too=$too
done
[[ -n $popup_too ]] || fail "no row for $name in the table of warnings over a full-screen window"
warning_popup() { [[ $popup_too == yes ]] && popup_window; }
no_stray_popup() {
    [[ $popup_too == yes ]] || ! popup_window >/dev/null || fail "a popup showed while a full-screen window was in front"
}

# xdg-open, should the app start it, notes its arguments.
xdg_log=$DT_TMP/xdg-open.log
# Where the desktop has a file manager of its own, the real xdg-open then
# opens it.
if dt_session_bus_services | grep -q 'FileManager1$'; then
    fake_xdg_open "$DT_TMP/bin" "$xdg_log" --through
else
    fake_xdg_open "$DT_TMP/bin" "$xdg_log"
fi

dt_monitor_start "$BUS_MONITOR" "interface='org.freedesktop.FileManager1'" \
    "interface='org.freedesktop.Notifications',member='Notify'" \
    "interface='org.freedesktop.Notifications',member='CloseNotification'"

# --- Over a full-screen window: motion every 8 s, so alerts keep coming
# once the full-screen window is in front, however long the set-up takes.
script=$DT_TMP/steps.txt
motion_every 8 "$script"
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
# On the screen nothing but the full-screen window (a desktop may take a
# moment to draw it over its panels).
covered() { import -window root "$DT_TMP/fullscreen.png" && (($(not_white "$DT_TMP/fullscreen.png") < 5000)); }
wait_for "$DT_TIMEOUT" "a capture of the screen to show only the full-screen window" covered
before=$(not_white "$DT_TMP/fullscreen.png")
message=
deadline=$((SECONDS + 60))
until [[ -n "$message" ]]; do
    no_stray_popup
    [[ -z $(bus_notify_call "Motion Alert!") ]] || message=notification
    ((SECONDS < deadline)) || fail "timed out waiting for the message over the full-screen window"
    sleep 0.1
done
# The call in full: the arguments of Notify in their order.
call=$(bus_notify_call "Motion Alert!")
dt_log "Notify: $(tr -s ' \n' ' ' <<<"$call" | cut -c1-400)"
[[ $call == *'string "Talvo Kestrin"'*'string "Motion Alert!"'* ]] ||
    fail "the notification should have the title \"Talvo Kestrin\" and the text \"Motion Alert!\": $call"
tr -s ' \n' ' ' <<<"$call" | grep -q 'string "urgency" variant byte 2 )' ||
    fail "the notification should have the hint urgency 2 (critical): $call"
[[ $(tail -n 1 <<<"$call" | tr -s ' ') == " int32 5000" ]] ||
    fail "the notification should expire after the popup's visible time (int32 5000): $call"
if [[ $popup_too == yes ]]; then
    wait_for "$DT_TIMEOUT" "the popup above the full-screen window" warning_popup
    read -r pw ph < <(popup_size 20 684 528)
    read -r px py < <(workarea_corner "$pw" "$ph")
    check_popup_above_fullscreen "$(popup_window)" "$px" "$py" "$pw" "$ph"
fi
# What a person sees: the warning drawn over the full-screen window (time
# for the server to draw it).
shows_warning() {
    import -window root "$ARTIFACTS/$name-fullscreen-warning.png" &&
        (($(not_white "$ARTIFACTS/$name-fullscreen-warning.png") > before + 3000))
}
wait_for "$DT_TIMEOUT" "a capture of the screen to show the warning over the full-screen window (see $name-fullscreen-warning.png)" shows_warning
cp "$ARTIFACTS/$name-fullscreen-warning.png" "$ARTIFACTS/$name-notification.png"
dt_log "over the full-screen window $(not_white "$ARTIFACTS/$name-fullscreen-warning.png") pixels are not the window's white (before the alert: $before)"
# A critical notification stays until it is closed: the app closes it
# after the visible time.
closed() { [[ -n $(dt_monitor_calls "$BUS_MONITOR" org.freedesktop.Notifications CloseNotification) ]]; }
wait_for "$DT_TIMEOUT" "the app to close its notification after the visible time (CloseNotification)" closed
cp "$BUS_MONITOR" "$ARTIFACTS/$name-dbus-monitor.log"
said=$(grep -a -m1 '^Over a full-screen window the warning is' "$APP_LOG") ||
    fail "the app should say which way it warns over a full-screen window (\"Over a full-screen window the warning is ...\")"
dt_log "the app: $said"
no_stray_popup
app_running || fail "the app ended during the full-screen checks"
kill -TERM "$FULLSCREEN_PID"
wait_for "$DT_TIMEOUT" "the full-screen xev window to go" not is_viewable "$FULLSCREEN_WIN"
tray_menu_choose Quit
app_wait_exit
[[ $APP_STATUS == 0 ]] || fail "\"&Quit\" should end the app with code 0, got $APP_STATUS"

# --- Popup and window switch: one step of motion 2 s after the sensor
# opens. The default picture (0, 684 x 528) at size 20, bottom right,
# visible 10 s: time to see it stay on a busy machine.
showing_desktop && fail "the desktop is shown before the window switch (_NET_SHOWING_DESKTOP = 1)"
step=$DT_TMP/step.txt
sim_script "$step" "2 quiet" "1 2000" "60 quiet"
visible=10
app_settings popupEnabled=true windowSwitchEnabled=true alertHoldWindow=2 popupDisplayTime=$visible
read -r pw ph < <(popup_size 20 684 528)
read -r px py < <(workarea_corner "$pw" "$ph")
# Every change of _NET_SHOWING_DESKTOP, however short: a window that maps
# (the file manager's) may end the shown desktop again at once.
showing_log=$DT_TMP/showing-desktop.log
: >"$showing_log"
dt_spawn "$showing_log" xprop -root -spy _NET_SHOWING_DESKTOP
wait_for "$DT_TIMEOUT" "xprop to watch _NET_SHOWING_DESKTOP" test -s "$showing_log"
desktop_was_shown() { grep -aq '_NET_SHOWING_DESKTOP(CARDINAL) = 1' "$showing_log"; }
# Someone's work in front, to be hidden by the switch.
dt_spawn "$DT_TMP/work.log" xev -name kestrin-work -geometry 500x400+200+150
wait_for "$DT_TIMEOUT" "the xev window of the work in front" x_search --onlyvisible --name '^kestrin-work$'
work=$(x_search --onlyvisible --name '^kestrin-work$' | head -n 1)
app_start KESTRIN_SIM_SCRIPT="$step" PATH="$DT_TMP/bin:$PATH"
panel=$(app_window)
# The panel maps active: the work goes back in front of it.
xdotool windowactivate "$work" 2>/dev/null || true
wait_for "$DT_TIMEOUT" "the work window to be active" is_active "$work"

# The file manager on the home folder: through the session bus where a
# file manager can answer there, otherwise by xdg-open.
file_manager_asked() {
    [[ $(dt_monitor_calls "$BUS_MONITOR" org.freedesktop.FileManager1 ShowFolders) == *"string \"file://$APP_HOME"* ||
        $(cat "$xdg_log") == "$APP_HOME"* ]]
}
# The desktop's own file manager (on its bus) opens a real window.
real_file_manager=0
if dt_session_bus_services | grep -q 'FileManager1$'; then real_file_manager=1; fi
# KWin ends show-desktop as soon as a window opens: the switch minimises
# the windows there instead.
kwin=0
[[ $(wmctrl -m 2>/dev/null | sed -n 's/^Name: //p') == KWin ]] && kwin=1

# From the alert until its visible time is nearly over (a timer fires
# late, never early), the popup is up in its corner and not activated,
# while the window switch hides the work and opens the file manager; once
# out of sight, the work stays so.
wait_for "$DT_TIMEOUT" "the alert popup on motion" popup_window
popup=$(popup_window)
shown_at=$SECONDS
switched_at=
asked_at=
hidden_at=
fm_at=
seen_after=0
while ((SECONDS - shown_at < visible - 1)); do
    is_viewable "$popup" || fail "the popup went away $((SECONDS - shown_at)) s after the alert, with the window switch"
    got=$(geometry "$popup")
    [[ "$got" == "$px $py $pw $ph" ]] || fail "with the window switch the popup should stay at x y w h = $px $py $pw $ph, is $got"
    [[ $(xdotool getactivewindow 2>/dev/null) != "$((popup))" ]] || fail "the desktop activated the popup"
    [[ -n $switched_at ]] || ! desktop_was_shown || switched_at=$SECONDS
    [[ -n $asked_at ]] || ! file_manager_asked || asked_at=$SECONDS
    if [[ -z $hidden_at ]]; then
        ! out_of_sight "$work" || hidden_at=$SECONDS
    elif ! out_of_sight "$work"; then
        fail "the work window came back in sight $((SECONDS - shown_at)) s after the alert (file manager window: ${fm_at:+up})"
    fi
    [[ -n $fm_at ]] || ! file_manager_window >/dev/null || fm_at=$SECONDS
    if [[ -n $hidden_at && -n $asked_at ]] && { ((!real_file_manager)) || [[ -n $fm_at ]]; }; then
        ((seen_after)) || screenshot "$name-switch"
        seen_after=$((seen_after + 1))
    fi
    sleep 0.2
done
((kwin)) || [[ -n $switched_at ]] ||
    fail "the window switch should show the desktop (_NET_SHOWING_DESKTOP = 1) within the popup's visible time"
[[ -n $hidden_at ]] || fail "the window switch should hide the work window within the popup's visible time"
out_of_sight "$panel" || fail "the window switch should hide the panel too"
[[ -n $asked_at ]] ||
    fail "the window switch should ask for a file manager on $APP_HOME (org.freedesktop.FileManager1.ShowFolders or xdg-open) within the popup's visible time"
((!real_file_manager)) || [[ -n $fm_at ]] ||
    fail "the desktop's file manager should show a window within the popup's visible time"
((seen_after > 1)) || fail "the popup was not seen up after the window switch (machine too busy?)"
((!kwin)) || grep -aqxF "Window switch: show desktop by minimising the windows (WM_CHANGE_STATE)" "$APP_LOG" ||
    fail "on KWin the window switch should minimise the windows: $(grep -a 'Window switch' "$APP_LOG" | tr '\n' ';')"
if [[ -s $xdg_log ]]; then
    dt_log "file manager asked by xdg-open $(head -n 1 "$xdg_log")"
else
    dt_log "file manager asked on the session bus: ShowFolders $(dt_monitor_calls "$BUS_MONITOR" org.freedesktop.FileManager1 ShowFolders |
        grep -o 'string "file://[^"]*"' | head -n 1)${fm_at:+, its window up after $((fm_at - shown_at)) s}"
fi
dt_log "the work window out of sight $((hidden_at - shown_at)) s after the alert and through the visible time"
wait_for $((DT_TIMEOUT + visible)) "the popup to close after popupDisplayTime ($visible s)" is_unmapped "$popup"
dt_log "$name alert checks passed"
