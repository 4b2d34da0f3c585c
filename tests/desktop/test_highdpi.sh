#!/usr/bin/env bash
# The panel at 1x and on a 2x screen (Xft.dpi: 192, as Xfce, GNOME and KDE
# set it for a scale of 2): both pages shown whole, the captions of the two
# readouts clear of the readouts' frames, drawn without loading an OpenGL
# driver; at 2x the panel is drawn at twice its size, 1096 x 986, and the
# popup sits in the bottom right corner of the work area, twice its 1x size.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

# The "Advanced" page's origin in the panel window at 1x: the inside of the
# tab frame, below the tab bar.
page_x=11 page_y=36

# caption_marks SHOT SCALE: how many pixels other than the page's own grey
# (taken left of the captions) lie in the column between the readouts'
# captions ("Raw Sensor Out", "Filter Out + Gain") and the readouts'
# frames, x 111..114 and y 75..146 of the page: a caption that runs into its
# frame, or under it, leaves letters there.
caption_marks() {
    local shot=$1 s=$2 grey
    grey=$(pixel_rgb "$shot" $(((page_x + 14) * s)) $(((page_y + 110) * s)))
    convert "$shot" -crop "$((4 * s))x$((72 * s))+$(((page_x + 111) * s))+$(((page_y + 75) * s))" +repage \
        -depth 8 txt:- | awk -F'[(),]' -v grey="$grey" 'NR > 1 && $3 " " $4 " " $5 != grey { n++ } END { print n + 0 }'
}

# panel_pages NAME SCALE: screenshots of both pages, NAME-settings and
# NAME-advanced, and the captions' check on the second.
panel_pages() {
    local name=$1 s=$2 marks
    screenshot_settled "$name-settings" "$win"
    click_in "$win" $((127 * s)) $((22 * s))
    screenshot_settled "$name-advanced" "$win" --moving
    marks=$(caption_marks "$ARTIFACTS/$name-advanced.png" "$s")
    ((marks == 0)) ||
        fail "at ${s}x a readout's caption runs into its frame: $marks pixels of text beside the frames (see $ARTIFACTS/$name-advanced.png)"
    click_in "$win" $((45 * s)) $((22 * s))
    # The widgets are drawn by the raster engine: a window that could draw
    # with OpenGL would have the X11 platform load the system's driver
    # (Mesa's software renderer and LLVM, tens of MB for the rest of the run).
    local driver
    driver=$(grep -Eo '[^/ ]*(libGLX_mesa|_dri\.so|libLLVM)[^/ ]*$' "/proc/$APP_PID/maps" | sort -u | tr '\n' ' ') || true
    [[ -z $driver ]] || fail "the shown panel loaded an OpenGL driver at ${s}x: $driver"
}

desktop_start
app_settings popupDisplayTime=30
app_start
win=$(app_window)
read -r _ _ w h < <(geometry "$win")
[[ "$w x $h" == "548 x 493" ]] || fail "at 1x the panel should be 548 x 493, is $w x $h"
panel_pages panel-1x 1
kill -TERM "$APP_PID"
app_wait_exit

desktop_dpi 192
app_start
win=$(app_window)
read -r _ _ w h < <(geometry "$win")
[[ "$w x $h" == "1096 x 986" ]] || fail "at Xft.dpi 192 the panel should be 1096 x 986, is $w x $h"
panel_pages panel-2x 2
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
