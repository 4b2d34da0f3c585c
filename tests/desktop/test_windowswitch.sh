#!/usr/bin/env bash
# The window switch through the desktop's own means, with the popup up: on
# motion the app asks openbox to show the desktop (_NET_SHOWING_DESKTOP
# becomes 1) and asks the file manager on the session bus to show the home
# folder (org.freedesktop.FileManager1.ShowFolders, seen by the stand-in);
# from the alert to the end of its visible time the popup stays up in its
# corner, not activated, while the work in front goes out of sight and
# stays so. Without a session bus, xdg-open opens the home folder instead
# (seen as a started process), with the same checks. Each means is named
# once in the log.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"
# shellcheck source=lib/session-bus.sh
source "$(dirname "$0")/lib/session-bus.sh"
# shellcheck source=lib/windowswitch.sh
source "$(dirname "$0")/lib/windowswitch.sh"

desktop_start
command -v xev >/dev/null || fail "xev is missing; 'scripts/deps.sh test' installs it"
bus_start
bus_standin --file-manager
noxdg=$DT_TMP/noxdg
path_without_openers "$noxdg"

# Motion every 12 s; the popup stays 8 s, time to see it stay on a busy
# machine, and goes 4 s before the next alert.
visible=8
script=$DT_TMP/steps.txt
motion_every 12 "$script"
app_settings windowSwitchEnabled=true alertHoldWindow=1 popupDisplayTime=$visible
app_start KESTRIN_SIM_SCRIPT="$script" PATH="$noxdg"
win=$(app_window)

# One alert with the work in sight before it: from the popup until its
# visible time is nearly over (a timer fires late, never early) the popup
# is up in its corner, 269 x 208, and not activated, while the window
# switch shows the desktop and asks for the file manager (FILE_MANAGER_ASKED,
# a command); once out of sight, the work (WORK) stays so.
check_switch_with_popup() {
    wait_for $((DT_TIMEOUT + visible)) "any popup of an alert from before to close" not popup_window
    leave_showing_desktop
    is_viewable "$WORK" || fail "the work window should be in sight before the alert"
    wait_for 60 "the alert popup on motion" popup_window
    local popup shown_at=$SECONDS switched_at='' asked_at='' hidden_at='' seen_after=0 got
    popup=$(popup_window)
    while ((SECONDS - shown_at < visible - 1)); do
        is_viewable "$popup" || fail "the popup went away $((SECONDS - shown_at)) s after the alert, with the window switch"
        got=$(geometry "$popup")
        [[ $got == "1651 832 269 208" ]] || fail "with the window switch the popup should stay in its corner at 1651 832 269 208, is $got"
        is_active "$popup" && fail "the desktop activated the popup"
        [[ $(xdotool getwindowfocus) != "$((popup))" ]] || fail "the popup took the keyboard focus"
        [[ -n $switched_at ]] || ! showing_desktop || switched_at=$SECONDS
        [[ -n $asked_at ]] || ! "$FILE_MANAGER_ASKED" || asked_at=$SECONDS
        if [[ -z $hidden_at ]]; then
            ! out_of_sight "$WORK" || hidden_at=$SECONDS
        elif ! out_of_sight "$WORK"; then
            fail "the work window came back in sight $((SECONDS - shown_at)) s after the alert"
        fi
        if [[ -n $hidden_at && -n $asked_at ]]; then
            ((seen_after)) || screenshot "windowswitch-popup-openbox${1:+-$1}"
            seen_after=$((seen_after + 1))
        fi
        sleep 0.2
    done
    [[ -n $switched_at ]] || fail "the window switch should show the desktop (_NET_SHOWING_DESKTOP 1) within the popup's visible time"
    [[ -n $asked_at ]] || fail "the window switch should ask for the file manager ($FILE_MANAGER_ASKED) within the popup's visible time"
    [[ -n $hidden_at ]] || fail "the window switch should hide the work window within the popup's visible time"
    ((seen_after > 1)) || fail "the popup was not seen up after the window switch (machine too busy?)"
    is_unmapped "$win" || fail "the panel should be hidden by show-desktop"
    [[ $(prop "$popup" _NET_WM_STATE) == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "the popup should skip the task bar"
    dt_log "the work window out of sight $((hidden_at - shown_at)) s after the alert and through the visible time${1:+ ($1)}"
    # It goes as usual, after its time.
    wait_for $((DT_TIMEOUT + visible)) "the popup to close after its visible time" is_unmapped "$popup"
}

# Some work in front: the switch hides it.
dt_spawn "$DT_TMP/xev.log" xev -event keyboard -geometry 400x300+100+100
wait_for "$DT_TIMEOUT" "the xev window \"Event Tester\"" xdotool search --onlyvisible --name '^Event Tester$'
xevwin=$(xdotool search --onlyvisible --name '^Event Tester$' | head -n 1)
xdotool windowactivate "$xevwin"
wait_for "$DT_TIMEOUT" "the xev window to be activated" is_active "$xevwin"
WORK=$xevwin

home_shown() { bus_calls_have "ShowFolders file://$APP_HOME"; }
FILE_MANAGER_ASKED=home_shown
check_switch_with_popup

# A second switch: the means are named once.
leave_showing_desktop
calls=$(grep -ac '^ShowFolders ' "$BUS_CALLS")
second_switch() { (($(grep -ac '^ShowFolders ' "$BUS_CALLS") > calls)) && showing_desktop; }
wait_for 60 "a second window switch" second_switch
wait_for "$DT_TIMEOUT" "the popup of the second alert" popup_window
for line in "Window switch: show desktop by _NET_SHOWING_DESKTOP" \
    "Window switch: file manager by org.freedesktop.FileManager1"; do
    (($(grep -acx "$line" "$APP_LOG") == 1)) || fail "the log should name \"$line\" once, not $(grep -acx "$line" "$APP_LOG") times"
done
tray_menu_quit
app_wait_exit

# --- No session bus: xdg-open opens the home folder.
unset DBUS_SESSION_BUS_ADDRESS
xdgbin=$DT_TMP/xdgbin
xdglog=$DT_TMP/xdg-open.log
fake_xdg_open "$xdgbin" "$xdglog"
leave_showing_desktop
app_start KESTRIN_SIM_SCRIPT="$script" PATH="$xdgbin:$noxdg"
win=$(app_window)
xdg_opened() { [[ -s "$xdglog" ]] && grep -aqx "$APP_HOME" "$xdglog"; }
FILE_MANAGER_ASKED=xdg_opened
check_switch_with_popup xdg-open
grep -aqx 'Window switch: file manager by xdg-open' "$APP_LOG" ||
    fail "the app should log \"Window switch: file manager by xdg-open\""
app_running || fail "the app ended during the window switch checks"
dt_log "window switch checks passed"
