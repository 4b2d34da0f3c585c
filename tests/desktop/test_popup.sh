#!/usr/bin/env bash
# The notification popup on a real desktop: the sample while the opacity
# slider is held, the alert popup of "Test Indicator" for its visible time,
# a click that hides it, and the shape of a round picture.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start

expect_popup_at() {
    local popup=$1 want=$2 why=$3 got
    got=$(geometry "$popup")
    [[ "$got" == "$want" ]] || fail "$why: popup should be at x y w h = $want, is $got"
}

# --- The sample: held opacity slider, default settings (picture 0, size 20,
# bottom right of the 1920 x 1040 work area: 269 x 208 at 1651, 832).
# The alert below stays up 5 s.
app_settings popupDisplayTime=5
app_start
win=$(app_window)
wait_for "$DT_TIMEOUT" "the panel window to be activated" is_active "$win"
active_before=$(xdotool getactivewindow)

# OpacitySlider lies at (260, 65) on the page, 51 x 141, range 10..100 at
# 60; its handle is about 17 pixels high, so its centre is at
# 65 + (100 - 60) / 90 * (141 - 17) + 8 = 128 on the page.
read -r x y _ _ < <(geometry "$win")
pointer_to $((x + PAGE_X + 284)) $((y + PAGE_Y + 128))
xdotool mousedown 1
wait_for "$DT_TIMEOUT" "the sample popup while OpacitySlider is held" popup_window
popup=$(popup_window)
expect_popup_at "$popup" "1651 832 269 208" "sample popup, picture 0, size 20, bottom right"
opacity=$(prop "$popup" _NET_WM_WINDOW_OPACITY)
[[ "$opacity" == 2576980377 ]] || fail "popup opacity 60 % should be _NET_WM_WINDOW_OPACITY 2576980377 (0.6 x 0xFFFFFFFF), is '$opacity'"
[[ $(xdotool getactivewindow) == "$active_before" ]] ||
    fail "showing the popup moved the activation from $active_before to $(xdotool getactivewindow)"
[[ $(xdotool getwindowfocus) != "$((popup))" ]] || fail "the popup took the keyboard focus"
screenshot popup-sample-screen
convert "$ARTIFACTS/popup-sample-screen.png" -crop 700x500+1220+580 +repage "$ARTIFACTS/popup-sample.png"
rm -f "$ARTIFACTS/popup-sample-screen.png"
xdotool mouseup 1
wait_for "$DT_TIMEOUT" "releasing OpacitySlider to close the sample popup" is_unmapped "$popup"

# --- The alert popup of "Test Indicator": up for popupDisplayTime (5 s),
# then gone by itself.
click_test_indicator "$win"
wait_for "$DT_TIMEOUT" "the popup after a click on \"Test Indicator\"" popup_window
popup=$(popup_window)
expect_popup_at "$popup" "1651 832 269 208" "alert popup with the default settings"
# A timer fires late, never early: two seconds into the five it is still up.
sleep 2
is_viewable "$popup" || fail "the alert popup closed after less than 2 s; popupDisplayTime is 5 s"
wait_for $((DT_TIMEOUT + 5)) "the alert popup to close after popupDisplayTime (5 s)" is_unmapped "$popup"
tray_menu_quit
app_wait_exit
[[ $APP_STATUS == 0 ]] || fail "Quit should end the app with code 0, got $APP_STATUS"

# --- The round red picture (2): a 208 x 208 window cut to a disc. Presses
# on its transparent corners go through; a press on the picture hides it.
app_settings userPopupImage=2 popupDisplayTime=60
app_start
win=$(app_window)
wait_for "$DT_TIMEOUT" "the panel window to be activated" is_active "$win"
px=$((1920 - 208))
py=$((1040 - 208))
import -window root "$DT_TMP/before.png"
click_test_indicator "$win"
wait_for "$DT_TIMEOUT" "the red round popup after \"Test Indicator\"" popup_window
popup=$(popup_window)
expect_popup_at "$popup" "$px $py 208 208" "alert popup, picture 2"
screenshot_settled popup-round "$popup"
import -window root "$DT_TMP/during.png"
convert "$DT_TMP/during.png" -crop 700x500+1220+580 +repage "$ARTIFACTS/popup-round-screen.png"
check_round_popup "$DT_TMP/before.png" "$DT_TMP/during.png" "$px" "$py" 208 208
click_at $((px + 3)) $((py + 3))
sleep 1
is_viewable "$popup" || fail "a click on a transparent corner of the round popup hid it"
click_at $((px + 104)) $((py + 104))
wait_for "$DT_TIMEOUT" "a click on the picture to hide the popup (visible time 60 s)" is_unmapped "$popup"
app_running || fail "the app ended during the popup checks"
dt_log "popup checks passed"
