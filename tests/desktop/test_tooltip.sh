#!/usr/bin/env bash
# One tool-tip style that can be read: the tray icon's tip, a panel
# widget's, the dial's value tip and a readout's (which says there is no
# sensor) are all drawn with light text on a dark base like the panel's (not
# white on white, nor a white box on the dark panel).
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

tip_window() { app_window_of_type _NET_WM_WINDOW_TYPE_TOOLTIP; }

# readable NAME WID: the tip's picture (the tip alone, not the screen) is
# mostly its dark base with a good share of light text pixels.
readable() {
    local shot=$ARTIFACTS/$1.png light dark width
    tip_window >/dev/null || return 1
    screenshot "$1" "$2" 2>/dev/null
    width=$(identify -format '%w' "$shot")
    ((width < SCREEN_W / 2)) || return 1
    # Inside its frame, in grey: lines of "X,Y: (R,G,B) ...", R the level.
    read -r light dark < <(convert "$shot" -shave 2x2 -colorspace Gray -depth 8 txt:- | awk -F'[(),]' '
        NR > 1 { v = $3 + 0; if (v > 200) l++; else if (v < 80) d++ }
        END { print l + 0, d + 0 }')
    dt_log "$1: $light light and $dark dark pixels"
    ((dark > 2 * light && light > 30))
}

desktop_start
app_start
win=$(app_window)
icon=$(wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window && tray_icon_window)

#   name           where
hovers=(
    "tooltip-tray   tray"
    "tooltip-panel  panel"
    "tooltip-value  dial"
    "tooltip-readout readout"
)
for row in "${hovers[@]}"; do
    read -r name where <<<"$row"
    pointer_to 0 0
    wait_for "$DT_TIMEOUT" "no tool tip shown" not tip_window
    case $where in
        tray) read -r x y w h < <(geometry "$icon") ;;
        # "Restore Defaults" on the Advanced page carries a tool tip.
        panel)
            show_advanced_page "$win"
            read -r x y w h < <(geometry "$win")
            x=$((x + PAGE_X + 95)) y=$((y + PAGE_Y + 305)) w=0 h=0
            ;;
        # The dial's centre, and the raw readout (no sensor in this run).
        dial) read -r x y w h < <(geometry "$win"); x=$((x + 105)) y=$((y + 262)) w=0 h=0 ;;
        readout) read -r x y w h < <(geometry "$win"); x=$((x + 158)) y=$((y + 127)) w=0 h=0 ;;
    esac
    pointer_to $((x + w / 2)) $((y + h / 2))
    xdotool mousemove_relative 1 1
    wait_for "$DT_TIMEOUT" "the $where tool tip" tip_window
    tip=$(tip_window)
    wait_for "$DT_TIMEOUT" "the $where tool tip to show light text on its dark base (see $ARTIFACTS/$name.png)" \
        readable "$name" "$tip"
done
dt_log "tool tip checks passed"
