# shellcheck shell=bash
# A full-screen window in front, for the tests of alerts over full-screen
# applications; sourced after lib/desktop-env.sh.
#
#   fullscreen_xev [GEOMETRY]   starts xev (at GEOMETRY, an X geometry such as
#                               400x300+2000+100, which picks its monitor), makes
#                               it full screen and active; sets FULLSCREEN_WIN
#   wait_tray_balloon           waits (60 s) for Qt's tray message balloon, failing
#                               should a popup show meanwhile; sets BALLOON_WIN
#   not_white FILE              the number of pixels of the screen capture FILE
#                               that are not the full-screen xev's white
#   check_popup_above_fullscreen WID X Y W H
#                               the popup over the full-screen window: at X Y W H,
#                               a window the window manager does not manage
#                               (override-redirect), the full-screen window still
#                               the active one and the keyboard focus not the popup's

is_fullscreen() { [[ $(prop "$1" _NET_WM_STATE) == *_NET_WM_STATE_FULLSCREEN* ]]; }

fullscreen_xev() {
    command -v xev >/dev/null || fail "xev is missing; 'scripts/deps.sh test' installs it"
    local geometry=()
    [[ -n "${1:-}" ]] && geometry=(-geometry "$1")
    dt_spawn "$DT_TMP/xev.log" xev -event keyboard "${geometry[@]}"
    wait_for "$DT_TIMEOUT" "the xev window \"Event Tester\"" xdotool search --onlyvisible --name '^Event Tester$'
    FULLSCREEN_WIN=$(x_search --onlyvisible --name '^Event Tester$' | head -n 1)
    wmctrl -i -r "$FULLSCREEN_WIN" -b add,fullscreen
    xdotool windowactivate "$FULLSCREEN_WIN"
    wait_for "$DT_TIMEOUT" "xev to be full screen (_NET_WM_STATE_FULLSCREEN)" is_fullscreen "$FULLSCREEN_WIN"
    wait_for "$DT_TIMEOUT" "the full-screen xev window to be activated" is_active "$FULLSCREEN_WIN"
}

not_white() {
    [[ -s $DT_TMP/white.png ]] || convert -size "${SCREEN_W}x${SCREEN_H}" xc:white "$DT_TMP/white.png"
    compare -metric AE -fuzz 10% "$1" "$DT_TMP/white.png" null: 2>&1 | cut -d' ' -f1 || true
}

wait_tray_balloon() {
    BALLOON_WIN=
    local deadline=$((SECONDS + 60))
    until [[ -n "$BALLOON_WIN" ]]; do
        popup_window >/dev/null && fail "a popup showed while a full-screen window was in front"
        BALLOON_WIN=$(app_window_of_type _NET_WM_WINDOW_TYPE_TOOLTIP) || BALLOON_WIN=
        ((SECONDS < deadline)) || fail "timed out waiting for the tray message (a _NET_WM_WINDOW_TYPE_TOOLTIP window)"
        sleep 0.1
    done
}

check_popup_above_fullscreen() {
    local popup=$1 got
    got=$(geometry "$popup")
    [[ $got == "$2 $3 $4 $5" ]] || fail "over the full-screen window the popup should be at x y w h = $2 $3 $4 $5, is $got"
    [[ $(xwininfo -id "$popup" | awk '/Override Redirect State:/ { print $4 }') == yes ]] ||
        fail "over the full-screen window the popup should be a window the window manager does not manage (override-redirect)"
    is_active "$FULLSCREEN_WIN" || fail "the full-screen window should stay the active one under the popup"
    [[ $(xdotool getwindowfocus 2>/dev/null) != "$((popup))" ]] || fail "the popup took the keyboard focus"
}
