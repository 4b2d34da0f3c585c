#!/usr/bin/env bash
# The control panel window on a real desktop: mapped at its size, without a
# window manager frame, both pages captured, and dragged by its background.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start
app_start
win=$(app_window)

read -r x y w h < <(geometry "$win")
[[ "$w x $h" == "548 x 493" ]] || fail "window \"$APP_TITLE\" should be 548 x 493, is $w x $h"

motif=$(prop "$win" _MOTIF_WM_HINTS)
[[ "$motif" == "0x2, 0x1, 0x0, 0x0, 0x0" ]] ||
    fail "_MOTIF_WM_HINTS should ask for no decorations (0x2, 0x1, 0x0, 0x0, 0x0), is '$motif'"
wait_for "$DT_TIMEOUT" "_NET_FRAME_EXTENTS set by openbox" test -n "$(prop "$win" _NET_FRAME_EXTENTS)"
extents=$(prop "$win" _NET_FRAME_EXTENTS)
[[ "$extents" == "0, 0, 0, 0" ]] || fail "_NET_FRAME_EXTENTS should be 0, 0, 0, 0 (no frame), is '$extents'"

# Both pages. The tab bar starts at the top left: "Settings" spans about
# x 9..84 and "Advanced" x 85..169, both y 10..35.
screenshot_settled panel-settings "$win"
click_in "$win" 127 22
page_changed() {
    screenshot panel-now "$win" 2>/dev/null
    ! images_equal "$ARTIFACTS/panel-settings.png" "$ARTIFACTS/panel-now.png"
}
wait_for "$DT_TIMEOUT" "the \"Advanced\" page after a click on its tab" page_changed
screenshot_settled panel-advanced "$win" --moving
rm -f "$ARTIFACTS/panel-now.png"
click_in "$win" 47 22
back_on_settings() {
    screenshot panel-now "$win" 2>/dev/null
    images_equal "$ARTIFACTS/panel-settings.png" "$ARTIFACTS/panel-now.png"
}
wait_for "$DT_TIMEOUT" "the \"Settings\" page again after a click on its tab" back_on_settings
rm -f "$ARTIFACTS/panel-now.png"

# Drags: press at a spot relative to the window, move the pointer by
# (dx, dy) in steps, release. Each row starts where the last one ended, so
# a press elsewhere must not make the window jump. The spots are bare
# background: right of the tab bar, the left margin, the gap between OK
# and Cancel.
#   spot-x spot-y   dx    dy
drags=(
    "480    20      -300  -200"
    "4      300     120   150"
    "184    472     -60   40"
)
window_at() { [[ "$(geometry "$win" | cut -d' ' -f1,2)" == "$1 $2" ]]; }
for row in "${drags[@]}"; do
    read -r sx sy dx dy <<<"$row"
    read -r x y w h < <(geometry "$win")
    px=$((x + sx))
    py=$((y + sy))
    pointer_to "$px" "$py"
    xdotool mousedown 1
    for i in 1 2 3 4 5; do
        pointer_to $((px + dx * i / 5)) $((py + dy * i / 5))
    done
    xdotool mouseup 1
    wait_for "$DT_TIMEOUT" "the window to move from ($x, $y) by ($dx, $dy) after a drag from spot ($sx, $sy)" \
        window_at $((x + dx)) $((y + dy))
done

app_running || fail "the app ended during the window checks"
dt_log "window checks passed"
