#!/usr/bin/env bash
# The tray and the popup on one desktop (KESTRIN_DESKTOP: openbox, xfce or
# plasma): the tray icon registered with the desktop's tray, its menu and
# activation bringing back the hidden panel, the alert popup of "Test
# Indicator" in the corner of the work area with its round shape, its
# opacity and without the focus, hidden by a click on the picture, and the
# chime in the null sink; at Xft.dpi 192 the panel at twice its size.
# shellcheck source=../lib/desktop-env.sh
source "$(dirname "$0")/../lib/desktop-env.sh" "$@"

desktop_start --sound
name=$DT_DESKTOP

# The round red picture (2, 256 x 256) at size 20: a fifth of the work
# area's height, in its bottom right corner. Visible 60 s, however long the
# checks take on a busy machine; a click on the picture ends it.
app_settings userPopupImage=2 popupDisplayTime=60 soundEnabled=true
app_start
win=$(app_window)
wait_for "$DT_TIMEOUT" "the app's tray icon in the $name tray" tray_registered
screenshot_settled "$name-panel" "$win"
# 548 x 493, or a little more at a desktop's own default Xft.dpi (MATE's 100).
read -r panel_w panel_h < <(geometry "$win" | cut -d' ' -f3,4)
tray_screenshot "$name-tray"

# --- Every way back from the tray shows the panel that Cancel hid.
#   way        action
ways=(
    "activate  tray_activate"
    "settings  tray_menu_choose Settings"
)
for row in "${ways[@]}"; do
    read -r way action <<<"$row"
    click_bottom_button "$win" cancel
    wait_for "$DT_TIMEOUT" "Cancel to hide the panel to the tray" is_unmapped "$win"
    tray_registered || fail "the tray icon went away when the panel was hidden"
    read -ra cmd <<<"$action"
    "${cmd[@]}"
    wait_for "$DT_TIMEOUT" "the hidden panel to show again after the tray's $way" is_viewable "$win"
done
wait_for "$DT_TIMEOUT" "the shown panel to be activated" is_active "$win"

# --- The alert popup with the chime.
rec=$DT_TMP/monitor.raw
record_sink "$rec"
loud "$rec" && fail "the sink was not silent before the alert (peak $(peak "$rec"))"
read -r pw ph < <(popup_size 20 256 256)
read -r px py < <(workarea_corner "$pw" "$ph")
import -window root "$DT_TMP/before.png"
click_test_indicator "$win"
wait_for "$DT_TIMEOUT" "the popup after a click on \"Test Indicator\"" popup_window
popup=$(popup_window)
got=$(geometry "$popup")
[[ "$got" == "$px $py $pw $ph" ]] ||
    fail "the popup should be in the bottom right corner of the work area ($WORKAREA) at x y w h = $px $py $pw $ph, is $got"
opacity=$(prop "$popup" _NET_WM_WINDOW_OPACITY)
[[ "$opacity" == 2576980377 ]] ||
    fail "popup opacity 60 % should be _NET_WM_WINDOW_OPACITY 2576980377 (0.6 x 0xFFFFFFFF), is '$opacity'"
[[ $(xdotool getactivewindow 2>/dev/null) != "$((popup))" ]] || fail "the desktop activated the popup"
[[ $(xdotool getwindowfocus 2>/dev/null) != "$((popup))" ]] || fail "the popup took the keyboard focus"
screenshot_settled "$name-popup" "$popup"
if dt_composited; then
    dt_log "a compositing manager runs: the popup is drawn at 60 % opacity"
else
    dt_log "no compositing manager: the popup is drawn opaque"
fi
import -window root "$DT_TMP/during.png"
convert "$DT_TMP/during.png" -crop 700x500+$((px - 492))+$((py - 292)) +repage "$ARTIFACTS/$name-popup-screen.png"

check_round_popup "$DT_TMP/before.png" "$DT_TMP/during.png" "$px" "$py" "$pw" "$ph"
wait_for "$DT_TIMEOUT" "the chime in $SINK's monitor (peak above 3000 of 32767)" loud "$rec"
# Presses on its transparent corners go through; a press on the picture
# hides it.
click_at $((px + 3)) $((py + 3))
sleep 1
is_viewable "$popup" || fail "a click on a transparent corner of the round popup hid it"
click_at $((px + pw / 2)) $((py + ph / 2))
wait_for "$DT_TIMEOUT" "a click on the picture to hide the popup" is_unmapped "$popup"

# --- "&Quit" from the tray menu ends the app.
tray_menu_choose Quit
app_wait_exit
[[ $APP_STATUS == 0 ]] || fail "\"&Quit\" should end the app with code 0, got $APP_STATUS"
wait_for "$DT_TIMEOUT" "the tray icon to leave the $name tray after \"&Quit\"" not tray_registered

# --- At 2x (Xft.dpi 192, set the desktop's way) the panel is drawn at
# twice its size, and the tray icon is there again.
desktop_dpi 192
app_start
win=$(app_window)
panel_size_is() { [[ $(geometry "$win" | cut -d' ' -f3,4) == "$1 $2" ]]; }
wait_for "$DT_TIMEOUT" "the panel at Xft.dpi 192 to be 1096 x 986 (twice 548 x 493)" \
    panel_size_is 1096 986
wait_for "$DT_TIMEOUT" "the app's tray icon in the $name tray at 2x" tray_registered
screenshot_settled "$name-panel-2x" "$win"
# Halved (brought to the size of the first panel), the 2x panel looks like
# the 1x one: every text and picture in its place and whole. (Fonts scaled
# twice, by the screen and by Xft.dpi, give cut texts and a difference of
# about 0.16; clean scaling about 0.03.)
convert "$ARTIFACTS/$name-panel-2x.png" -filter box -resize "${panel_w}x${panel_h}!" "$DT_TMP/panel-2x-halved.png"
rmse=$(compare -metric RMSE "$ARTIFACTS/$name-panel.png" "$DT_TMP/panel-2x-halved.png" null: 2>&1 |
    sed -n 's/.*(\(.*\)).*/\1/p') || true
awk -v d="$rmse" 'BEGIN { exit !(d != "" && d < 0.08) }' ||
    fail "the 2x panel, halved, should look like the 1x panel (RMSE below 0.08), differs by '$rmse': see $name-panel.png and $name-panel-2x.png"
dt_log "the 2x panel, halved, differs from the 1x panel by $rmse (RMSE)"
dt_log "$name tray, popup and 2x checks passed"
