#!/usr/bin/env bash
# sway (wlroots) with swaybar's tray and mako: the app goes through
# XWayland and says what holds there, once; its tray item is registered and
# the item's context request (swaybar's right click) opens the tray menu;
# motion raises the popup in the corner of the free area (less swaybar,
# from sway's IPC), above the windows and
# without taking the focus or the keys typed into the client in front;
# over a full-screen X or Wayland client the popup is on screen; the window
# switch goes to an empty workspace (sway's shown desktop) where the file
# manager's window opens, the work staying out of sight for the popup's
# visible time, or, without sway's IPC, is said once to be left out;
# "&Quit" from the tray menu.
# shellcheck source=lib/wayland-env.sh
source "$(dirname "$0")/lib/wayland-env.sh" "$@"

wayland_start sway
script=$DT_TMP/steps.txt
steps=()
for _ in $(seq 20); do steps+=("7 quiet" "1 2000"); done
sim_script "$script" "${steps[@]}" "1 quiet"
chmod 644 "$script"
opacity=60
app_settings alertHoldWindow=1 popupDisplayTime=5 popupOpacity=$opacity

# Someone's work in front, typed into while the popup shows.
wl_mkdir "$WL_DIR/xev"
xevlog=$WL_DIR/xev/xev.log
tester="Event Tester"
dt_spawn "$xevlog" xev -event keyboard
xev=$DT_LAST_PID
wait_for "$DT_TIMEOUT" "the xev window under sway" wl_sway_title_shown "$tester"
wl_app_start KESTRIN_SIM_SCRIPT="$script"
said="Wayland session (wlroots): running through XWayland (xcb), so the popup, a window the window manager leaves alone, keeps its corner, shape and opacity, stays above other windows and takes no focus"
wait_for "$DT_TIMEOUT" "the app to say which platform it chose" grep -aqxF "$said" "$APP_LOG"
wait_for "$DT_TIMEOUT" "the app's StatusNotifierItem at the watcher (items: $(dt_sni_items | tr "\n" " "))" wl_app_tray_registered
wait_for "$DT_TIMEOUT" "the panel under sway" wl_sway_title_shown "Talvo Kestrin Control Panel"
wait_for "$DT_TIMEOUT" "xev to have the focus" wl_sway_focus_on "$tester"

# The popup: bottom right of the free area (the output less swaybar, as
# sway's IPC gives it), picture 0 at a fifth of its height.
read -r ax ay aw ah < <(wl_sway_workarea)
((aw == SCREEN_W && ah < SCREEN_H)) || fail "the focused workspace should be the screen less swaybar, is $ax $ay $aw $ah"
wait_for 30 "the popup of an earlier alert to close" not popup_window
wl_sway_screenshot wayland-sway-before
wait_for 30 "motion to raise the popup" popup_window
popup=$(popup_window)
read -r x y w h < <(geometry "$popup")
((h == ah / 5 && x + w == ax + aw && y + h == ay + ah)) ||
    fail "the popup should sit at the bottom right of the free area $ax $ay $aw $ah with height $((ah / 5)); it is at $x $y $w $h"
((w >= h * 684 / 528 - 2 && w <= h * 684 / 528 + 2)) || fail "the popup's width $w does not follow the picture's shape (height $h)"
[[ $(wl_sway_focus_title) == "$tester" ]] || fail "the popup took the focus from xev (focus: $(wl_sway_focus_title))"
wl_as wtype kestrin
# On screen above the windows, translucent and cut to its shape: the
# picture at its opacity over the screen before it (wl_popup_looks_right).
popup_drawn() {
    wl_sway_screenshot wayland-sway-popup >/dev/null
    wl_blends "$ARTIFACTS/wayland-sway-popup.png" "$1" "$DT_TMP/picture.png" "$x" "$y" $((w / 2)) $((h * 400 / 528)) $opacity
}
wl_popup_picture "$w" "$h"
wait_for 4 "the popup's picture on the screen at $x $y" popup_drawn "$ARTIFACTS/wayland-sway-before.png"
popup_window >/dev/null || fail "the popup closed before its screenshot"
wl_popup_looks_right "$ARTIFACTS/wayland-sway-popup.png" "$ARTIFACTS/wayland-sway-before.png" "$x" "$y" "$w" "$h" $opacity
wait_for "$DT_TIMEOUT" "the typed text to reach xev" grep -aq 'keysym 0x6e, n' "$xevlog"
for i in k e s t r i n; do
    grep -aq "keysym 0x$(printf '%x' "'$i"), $i" "$xevlog" || fail "xev lost the typed '$i' while the popup showed"
done
[[ $(wl_sway_focus_title) == "$tester" ]] || fail "xev lost the focus while the popup showed (focus: $(wl_sway_focus_title))"
dt_log "popup at $x $y $w $h in the free area $ax $ay $aw $ah, xev kept the focus and the keys"

# The tray menu: swaybar asks the item for ContextMenu on a right click.
wait_for 30 "the popup to close" not popup_window
item=$(dt_sni_item_of "$APP_PID")
dt_sni_call "$item" ContextMenu 1800 1070 >/dev/null || fail "the item did not take ContextMenu"
menu_window() {
    local w
    for w in $(app_visible_windows); do
        [[ $(prop "$w" _NET_WM_WINDOW_TYPE) == *_NET_WM_WINDOW_TYPE_POPUP_MENU* ]] && { echo "$w"; return 0; }
    done
    return 1
}
wait_for "$DT_TIMEOUT" "the tray menu to open on the item's context request" menu_window
wl_sway_screenshot wayland-sway-tray-menu
xdotool key Escape
wait_for "$DT_TIMEOUT" "Escape to close the tray menu" not menu_window

# Over a full-screen X client: mako draws its message below it, so the
# popup shows above it as well, on the screen.
wl_swaymsg "[title=\"^$tester\$\"] fullscreen enable" >/dev/null || fail "sway did not make xev full screen"
xev_fullscreen() { [[ $(geometry "$(x_search --onlyvisible --name "^$tester\$" | head -n 1)") == "0 0 $SCREEN_W $SCREEN_H" ]]; }
wait_for "$DT_TIMEOUT" "xev full screen" xev_fullscreen
wait_for 30 "the popup of an earlier alert to close" not popup_window
wl_sway_screenshot wayland-sway-fullscreen-x-before
wait_for 30 "motion to raise the popup over the full-screen xev" popup_window
read -r x y w h < <(geometry "$(popup_window)")
wl_popup_picture "$w" "$h"
wait_for 4 "the popup's picture on the screen over the full-screen xev" popup_drawn \
    "$ARTIFACTS/wayland-sway-fullscreen-x-before.png"
cp "$ARTIFACTS/wayland-sway-popup.png" "$ARTIFACTS/wayland-sway-fullscreen-x-popup.png"

# Over a full-screen Wayland client (sway tells a client of no other
# window): the popup is on the screen in front of it.
kill -TERM "$xev"
wl_fullscreen_wayland_client
wait_for "$DT_TIMEOUT" "the GTK client full screen" wl_sway_title_shown "$WL_FULLSCREEN_CLIENT"
wait_for 30 "the popup of an earlier alert to close" not popup_window
wl_sway_screenshot wayland-sway-fullscreen-before
wait_for 30 "motion to raise the popup over the full-screen client" popup_window
read -r x y w h < <(geometry "$(popup_window)")
wl_popup_picture "$w" "$h"
wait_for 4 "the popup's picture on the screen over the full-screen client" popup_drawn \
    "$ARTIFACTS/wayland-sway-fullscreen-before.png"
cp "$ARTIFACTS/wayland-sway-popup.png" "$ARTIFACTS/wayland-sway-fullscreen-popup.png"
kill -TERM "$WL_FULLSCREEN_PID"
wl_app_quit

# The window switch: an empty workspace, sway's shown desktop, where
# Thunar's window opens; the work stays out of sight to the popup's end.
app_settings alertHoldWindow=1 popupDisplayTime=5 windowSwitchEnabled=true
dt_spawn "$WL_DIR/xev/work.log" xev
wait_for "$DT_TIMEOUT" "the xev window under sway" wl_sway_title_shown "$tester"
workspace=$(wl_sway_workspace)
wl_app_start KESTRIN_SIM_SCRIPT="$script"
wait_for "$DT_TIMEOUT" "the panel under sway" wl_sway_title_shown "Talvo Kestrin Control Panel"
wait_for "$DT_TIMEOUT" "xev to have the focus" wl_sway_focus_on "$tester"
wait_for 30 "motion to raise the popup" popup_window
means="Window switch: show desktop by an empty workspace (sway IPC)"
wait_for "$DT_TIMEOUT" "the app to say \"$means\"" grep -aqxF "$means" "$APP_LOG"
moved() { [[ $(wl_sway_workspace) != "$workspace" ]]; }
wait_for "$DT_TIMEOUT" "sway to show another workspace than $workspace" moved
wait_for "$DT_TIMEOUT" "the xev window out of sight" wl_sway_title_hidden "$tester"
wait_for "$DT_TIMEOUT" "Thunar's window on the shown workspace" wl_sway_file_manager_shown
wl_sway_screenshot wayland-sway-window-switch
popup_window >/dev/null || fail "the popup closed before the file manager's window was up"
while popup_window >/dev/null; do
    wl_sway_title_hidden "$tester" || fail "the xev window came back in sight while the popup showed"
    sleep 0.3
done
wl_sway_title_hidden "$tester" || fail "the xev window came back in sight as the popup went"
# The popup was on the screen with the file manager's window: the screen
# behind it is the one once it has gone.
wl_sway_screenshot wayland-sway-window-switch-behind
wl_blends "$ARTIFACTS/wayland-sway-window-switch.png" "$ARTIFACTS/wayland-sway-window-switch-behind.png" \
    "$DT_TMP/picture.png" "$x" "$y" $((w / 2)) $((h * 400 / 528)) $opacity ||
    fail "the popup was not on the screen with the file manager's window up: $WL_BLEND_SEEN"
(($(grep -acxF "$said" "$APP_LOG") == 2)) || fail "the platform line should be said once a run"
wl_app_quit

# Without sway's IPC (no SWAYSOCK) nothing shows sway's desktop: said once,
# however many alerts come.
wl_app_start SWAYSOCK= KESTRIN_SIM_SCRIPT="$script"
left_out="Window switch: show desktop left out: this desktop offers a program no way to do it and typed keys reach no window"
wait_for 40 "the app to say the show-desktop half is left out" grep -aqxF "$left_out" "$APP_LOG"
wait_for 30 "the first alert's popup to close" not popup_window
wait_for 30 "the second alert's popup" popup_window
(($(wl_log_count "$left_out") == 1)) || fail "the left-out half should be said once, is said $(wl_log_count "$left_out") times"
wl_app_quit
dt_log "sway checks passed"
