#!/usr/bin/env bash
# The window switch through the desktop's own means, with the popup up: on
# motion the app asks openbox to show the desktop (_NET_SHOWING_DESKTOP
# becomes 1) and asks the file manager on the session bus to show the home
# folder (org.freedesktop.FileManager1.ShowFolders, seen by the stand-in);
# the popup stays in its corner, visible, without the focus. Without a
# session bus, xdg-open opens the home folder instead (seen as a started
# process). Each means is named once in the log.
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

# Motion every 6 s; the popup stays 4 s.
script=$DT_TMP/steps.txt
motion_every 6 "$script"
app_settings windowSwitchEnabled=true alertHoldWindow=1 popupDisplayTime=4
app_start KESTRIN_SIM_SCRIPT="$script" PATH="$noxdg"
win=$(app_window)

# Some work in front: the switch hides it.
dt_spawn "$DT_TMP/xev.log" xev -event keyboard -geometry 400x300+100+100
wait_for "$DT_TIMEOUT" "the xev window \"Event Tester\"" xdotool search --onlyvisible --name '^Event Tester$'
xevwin=$(xdotool search --onlyvisible --name '^Event Tester$' | head -n 1)
xdotool windowactivate "$xevwin"
wait_for "$DT_TIMEOUT" "the xev window to be activated" is_active "$xevwin"
leave_showing_desktop

home_shown() { bus_calls_have "ShowFolders file://$APP_HOME"; }
wait_for 60 "the window switch to show the desktop (_NET_SHOWING_DESKTOP 1)" showing_desktop
wait_for "$DT_TIMEOUT" "ShowFolders file://$APP_HOME at the stand-in file manager" home_shown
popup=$(popup_window) || fail "the popup is not visible after the window switch"
[[ $(geometry "$popup") == "1651 832 269 208" ]] ||
    fail "after the switch the popup should be in its corner at 1651 832 269 208, is $(geometry "$popup")"
is_unmapped "$win" || fail "the panel should be hidden by show-desktop"
[[ $(xdotool getwindowfocus) != "$((popup))" ]] || fail "the popup took the keyboard focus"
is_active "$popup" && fail "the desktop activated the popup"
[[ $(prop "$popup" _NET_WM_STATE) == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "the popup should skip the task bar"
screenshot windowswitch-popup-openbox
# It stays up to its time, then goes as usual.
sleep 1
is_viewable "$popup" || fail "the popup went before its time after the window switch"
wait_for "$DT_TIMEOUT" "the popup to close after its visible time" not popup_window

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
app_window >/dev/null
xdg_opened() { [[ -s "$xdglog" ]] && grep -aqx "$APP_HOME" "$xdglog"; }
wait_for 60 "xdg-open to be started with the home folder $APP_HOME" xdg_opened
wait_for "$DT_TIMEOUT" "the window switch to show the desktop" showing_desktop
grep -aqx 'Window switch: file manager by xdg-open' "$APP_LOG" ||
    fail "the app should log \"Window switch: file manager by xdg-open\""
app_running || fail "the app ended during the window switch checks"
dt_log "window switch checks passed"
