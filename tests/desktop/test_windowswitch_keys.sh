#!/usr/bin/env bash
# The window switch's last resort: where the window manager does not offer
# _NET_SHOWING_DESKTOP and neither the session bus nor xdg-open nor gio can
# open a file manager, the app types Super+D, then Super+E, into the desktop.
# Openbox binds no keys here, so a focused xev window receives the eight key
# events, in the order the app sends them.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"
# shellcheck source=lib/windowswitch.sh
source "$(dirname "$0")/lib/windowswitch.sh"

desktop_start --free-keyboard
# A window manager without show-desktop: _NET_SUPPORTED without it.
drop_supported _NET_SHOWING_DESKTOP
[[ $(xprop -root _NET_SUPPORTED) != *_NET_SHOWING_DESKTOP* ]] || fail "could not take _NET_SHOWING_DESKTOP out of _NET_SUPPORTED"
noxdg=$DT_TMP/noxdg
path_without_openers "$noxdg"
command -v xev >/dev/null || fail "xev is missing; 'scripts/deps.sh test' installs it"

# Motion every 5 s, so an alert comes once xev has the focus, however long
# the set-up takes. A click on "Test Indicator" would move the focus to the
# panel.
script=$DT_TMP/steps.txt
motion_every 5 "$script"
app_settings popupEnabled=false windowSwitchEnabled=true alertHoldWindow=1 popupDisplayTime=1
app_start KESTRIN_SIM_SCRIPT="$script" PATH="$noxdg"
app_window >/dev/null

xevlog=$DT_TMP/xev.log
: >"$xevlog"
dt_spawn "$xevlog" xev -event keyboard -geometry 400x300+100+100
wait_for "$DT_TIMEOUT" "the xev window \"Event Tester\"" xdotool search --onlyvisible --name '^Event Tester$'
xevwin=$(xdotool search --onlyvisible --name '^Event Tester$' | head -n 1)
xdotool windowactivate "$xevwin"
wait_for "$DT_TIMEOUT" "the xev window to be activated" is_active "$xevwin"

# xev's key events as "KeyPress Super_L", "KeyRelease d", ... one a line.
key_events() {
    grep -a -E '^Key(Press|Release) event|keysym' "$xevlog" |
        awk '/^Key/ { type = $1 } /keysym/ { match($0, /keysym 0x[0-9a-f]+, [^)]+/); split(substr($0, RSTART, RLENGTH), k, ", "); print type, k[2] }'
}
want="KeyPress Super_L,KeyPress d,KeyRelease d,KeyRelease Super_L,KeyPress Super_L,KeyPress e,KeyRelease e,KeyRelease Super_L"
switch_seen() { [[ ",$(key_events | paste -sd, -)," == *",$want,"* ]]; }
wait_for 60 "xev to receive the window switch: $want" switch_seen
dt_log "xev received: $(key_events | paste -sd, - | cut -c1-200)"
grep -aqx 'Window switch: show desktop by keys Windows+D' "$APP_LOG" ||
    fail "the app should log \"Window switch: show desktop by keys Windows+D\""
grep -aqx 'Window switch: file manager by keys Windows+E' "$APP_LOG" ||
    fail "the app should log \"Window switch: file manager by keys Windows+E\""
app_running || fail "the app ended during the window switch checks"
dt_log "window switch checks passed"
