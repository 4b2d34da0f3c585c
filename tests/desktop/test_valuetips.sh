#!/usr/bin/env bash
# The value tips of the panel on a real desktop: hovering the dial shows a
# tool-tip window beside it; the wheel moves the dial and the tip stays,
# with the new value (in the screenshots); moving away takes it down.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start
app_start
win=$(app_window)
read -r x y w h < <(geometry "$win")

# The "Advanced" tab; the dial's centre is at about (105, 262) of the
# window, the trigger slider's handle at about (250, 258).
click_in "$win" 127 22
tooltip_window() { app_window_of_type _NET_WM_WINDOW_TYPE_TOOLTIP; }
no_tooltip() { ! tooltip_window; }

for spot in "105 262 dial" "250 258 slider"; do
    read -r sx sy name <<<"$spot"
    pointer_to $((x + 300)) $((y + 60))
    wait_for "$DT_TIMEOUT" "no tool tip before hovering the $name" no_tooltip
    pointer_to $((x + sx - 3)) $((y + sy))
    pointer_to $((x + sx)) $((y + sy))
    wait_for "$DT_TIMEOUT" "a tool tip while hovering the $name" tooltip_window
    screenshot "valuetip-$name-hovered"
    # Two wheel steps up: the tip follows the value.
    xdotool click 4 click 4
    wait_for "$DT_TIMEOUT" "the tool tip still there after the wheel moved the $name" tooltip_window
    screenshot "valuetip-$name-moved"
    images_equal "$ARTIFACTS/valuetip-$name-hovered.png" "$ARTIFACTS/valuetip-$name-moved.png" &&
        fail "the screen did not change when the wheel moved the $name"
    pointer_to $((x + 300)) $((y + 60))
    wait_for "$DT_TIMEOUT" "the tool tip gone after the pointer left the $name" no_tooltip
done

app_running || fail "the app ended during the value tip checks"
dt_log "value tip checks passed"
