#!/usr/bin/env bash
# The tray icon: embedded in the tray host, and every way back from the
# tray shows the window that Cancel hid.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start
app_start
win=$(app_window)
wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window
icon=$(tray_icon_window)
read -r _ _ iw ih < <(geometry "$icon")
((iw > 0 && ih > 0)) || fail "the tray icon has no area: $iw x $ih"

hide_with_cancel() {
    click_bottom_button "$win" cancel
    wait_for "$DT_TIMEOUT" "Cancel to hide the window to the tray" is_unmapped "$win"
    app_running || fail "Cancel ended the app; it should only hide the window"
    tray_icon_window >/dev/null || fail "the tray icon went away when the window was hidden"
}

# A middle click is no way back.
hide_with_cancel
click_window_centre "$icon" 2
sleep 1
is_unmapped "$win" || fail "a middle click on the tray icon showed the window"

#   way          action
ways=(
    "click       click_window_centre $icon 1"
    "doubleclick double_click_window_centre $icon"
    "settings    tray_menu_pick 1"
)
first=1
for row in "${ways[@]}"; do
    read -r way action <<<"$row"
    ((first)) || hide_with_cancel
    first=0
    read -ra cmd <<<"$action"
    "${cmd[@]}"
    wait_for "$DT_TIMEOUT" "the hidden window to show again after a $way on the tray icon" is_viewable "$win"
    # Openbox activates a window it maps: the next step starts from there.
    wait_for "$DT_TIMEOUT" "the shown window to be activated" is_active "$win"
done

# "&Settings" on a shown window leaves it shown.
tray_menu_pick 1
wait_for "$DT_TIMEOUT" "the tray menu to close" not tray_menu_window
sleep 0.5
is_viewable "$win" || fail "\"&Settings\" hid the shown window"

# The menu as the user sees it.
menu=$(tray_menu_open)
screenshot_settled tray-menu "$menu"
xdotool key Escape
wait_for "$DT_TIMEOUT" "Escape to close the tray menu" not tray_menu_window

app_running || fail "the app ended during the tray checks"
dt_log "tray checks passed"
