#!/usr/bin/env bash
# A 2x screen (Xft.dpi: 192, as Xfce, GNOME and KDE set it for a scale of 2):
# the panel is drawn at twice its size, 1096 x 986, and the popup sits in
# the bottom right corner of the work area, twice its 1x size.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start
desktop_dpi 192

app_settings popupDisplayTime=30
app_start
win=$(app_window)
read -r _ _ w h < <(geometry "$win")
[[ "$w x $h" == "1096 x 986" ]] || fail "at Xft.dpi 192 the panel should be 1096 x 986, is $w x $h"
screenshot_settled highdpi-panel "$win"

# "Test Indicator", at twice its 1x place on the page.
click_in "$win" $((2 * (PAGE_X + 95))) $((2 * (PAGE_Y + 305)))
wait_for "$DT_TIMEOUT" "the popup after a click on \"Test Indicator\"" popup_window
popup=$(popup_window)
read -r px py pw ph < <(geometry "$popup")
((px + pw == 1920 && py + ph == 1040)) ||
    fail "the popup should end at the bottom right corner of the work area (1920, 1040): $px $py $pw $ph"
# Twice the 1x popup (269 x 208), give or take the rounding of half sizes.
((pw >= 266 && pw <= 270 && ph >= 206 && ph <= 210)) || fail "the popup should be about 268 x 208 at 2x, is $pw x $ph"
screenshot highdpi-screen
app_running || fail "the app ended during the high-DPI checks"
dt_log "high-DPI checks passed"
