#!/usr/bin/env bash
# Two monitors of different sizes (RandR monitors on the one X screen): the
# popup goes to the corner of the primary monitor's free area, and a
# full-screen window on the smaller, secondary monitor counts as full
# screen: the tray message shows instead of the popup.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"
# shellcheck source=lib/fullscreen.sh
source "$(dirname "$0")/lib/fullscreen.sh"
# shellcheck source=lib/windowswitch.sh
source "$(dirname "$0")/lib/windowswitch.sh"

desktop_start
command -v xrandr >/dev/null || fail "xrandr is missing; 'scripts/deps.sh test' installs it"
# The primary on the left, 1200 x 1080, holding the screen's output; a
# smaller one, 720 x 1080, on its right.
output=$(xrandr | awk '/ connected/ && !found { print $1; found = 1 }')
xrandr --setmonitor '*KESTRIN-LEFT' 1200/300x1080/270+0+0 "$output" >/dev/null
xrandr --setmonitor KESTRIN-RIGHT 720/180x1080/270+1200+0 none >/dev/null
monitors_set() { [[ $(xrandr --listmonitors) == *"KESTRIN-RIGHT 720/180x1080/270+1200+0"* ]]; }
wait_for "$DT_TIMEOUT" "the two RandR monitors" monitors_set
dt_log "$(xrandr --listmonitors | tr '\n' ';')"

script=$DT_TMP/steps.txt
motion_every 6 "$script"
app_settings alertHoldWindow=1 popupDisplayTime=3
app_start KESTRIN_SIM_SCRIPT="$script"
app_window >/dev/null
wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window

# The popup of a motion alert: picture 0 at size 20 in the bottom right
# corner of the primary monitor's free area (0, 0, 1200, 1040).
wait_for 60 "the popup of a motion alert" popup_window
popup=$(popup_window)
[[ $(geometry "$popup") == "931 832 269 208" ]] ||
    fail "the popup should be in the bottom right corner of the primary monitor at 931 832 269 208, is $(geometry "$popup")"
screenshot monitors-popup
wait_for "$DT_TIMEOUT" "the popup to close after its time" not popup_window

# A full-screen window on the smaller monitor.
fullscreen_xev 400x300+1300+100
on_right_monitor() { [[ $(geometry "$FULLSCREEN_WIN") == "1200 0 720 1080" ]]; }
wait_for "$DT_TIMEOUT" "xev to fill the smaller monitor (1200 0 720 1080)" on_right_monitor

# The pointer on the full-screen window, where no tool tip of the app can
# show (a tool tip is a window of the same type as the tray message).
pointer_to 1500 500
fullscreen_alert() { grep -aqx 'Full Screen or Maximized Window In Play' "$APP_LOG"; }
wait_for 60 "the app to log \"Full Screen or Maximized Window In Play\"" fullscreen_alert
wait_tray_balloon
screenshot monitors-fullscreen
app_running || fail "the app ended during the monitor checks"
dt_log "monitor checks passed"
