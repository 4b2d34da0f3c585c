#!/usr/bin/env bash
# The guard's state in a real tray (Xfce's StatusNotifierItem tray): with
# the simulated sensor absent, then plugged in, then unplugged (by injected
# USB events on the private stage of tests/linkevents/private-udev.sh), the
# item's ToolTip and IconPixmap, read over D-Bus as the tray reads them,
# say whether the program is guarding, and exactly one notification per
# change reaches the notification server; plugged in again without an
# event, the sensor is found all the same. Needs root (unshare); skipped
# (77) where that is not allowed.
set -eu -o pipefail
# shellcheck source=../linkevents/private-udev.sh
source "$(dirname "$0")/../linkevents/private-udev.sh"
private_udev_enter "$@"

export KESTRIN_DESKTOP=xfce
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start --desktop=xfce
bus_monitor

present=$DT_TMP/sensor-present
# A sensor that reports in every 10 ms slot, far from the quiet middle, so
# the plot's band is tall; the alerts it raises show nothing.
steady=$DT_TMP/steady.txt
echo 800 >"$steady"
app_settings alertEnabled=true popupEnabled=false soundEnabled=false windowSwitchEnabled=false
app_start KESTRIN_SIM_SCRIPT="$steady" KESTRIN_SIM_PRESENT_FILE="$present"
win=$(app_window)
show_advanced_page "$win"
wait_for "$DT_TIMEOUT" "the app's tray icon in the Xfce tray" tray_registered
item=$(tray_item)

# The item's tool tip as the tray reads it: (icon name, icon pixmaps,
# title, text), the title carrying our tool tip's text (gdbus writes its
# line break as \n).
tool_tip() {
    local service path
    read -r service path <<<"$item"
    dt_bus_property "$service" "$path" org.kde.StatusNotifierItem ToolTip
}
tool_tip_has() { [[ $(tool_tip) == *"$1"* ]]; }

# The largest of the item's icon pixmaps, judged by its opaque pixels:
# "red N", "blue N" (saturated, more blue than red: the eye's colour) and
# "grey N" (the rest, with the red stroke's blended edge).
icon_pixels() {
    local service path
    read -r service path <<<"$item"
    dt_bus_property "$service" "$path" org.kde.StatusNotifierItem IconPixmap | python3 -c '
import re, sys
text = sys.stdin.read()
best = None
for m in re.finditer(r"\((\d+), (\d+), \[([^\]]*)\]\)", text):
    w, h = int(m.group(1)), int(m.group(2))
    data = [int(b, 16) for b in re.findall(r"0x([0-9a-f]{2})", m.group(3))]
    if len(data) == 4 * w * h and (best is None or w * h > best[0] * best[1]):
        best = (w, h, data)
if best is None:
    sys.exit("no icon pixmap")
w, h, data = best
red = blue = grey = 0
for i in range(0, len(data), 4):
    a, r, g, b = data[i:i + 4]   # ARGB32, network byte order
    if a < 200:
        continue
    if r > 180 and g < 80 and b < 80:
        red += 1
    elif max(r, g, b) - min(r, g, b) > 40 and b > r:
        blue += 1
    else:
        grey += 1
print("red %d blue %d grey %d" % (red, blue, grey))'
}

notifications() { dt_monitor_calls "$BUS_MONITOR" org.freedesktop.Notifications Notify | grep -c '^method call' || true; }
notifications_with() { bus_notify_call "$1" | grep -c '^method call' || true; }
LOST="The Kestrin sensor is gone: not guarding until it is back."
BACK="The Kestrin sensor is back: guarding again."

# check_state NAME TOOLTIP_LINE ICON_KIND: the tool tip names the state;
# the icon is the coloured eye (guarding) or the greyed eye struck out in
# red (no sensor).
check_state() {
    local name=$1 line=$2 kind=$3 pixels red blue
    wait_for "$DT_TIMEOUT" "the tool tip to say \"$line\"" tool_tip_has "'Talvo Kestrin Control\\n$line'"
    pixels=$(icon_pixels) || fail "could not read the tray item's IconPixmap"
    read -r _ red _ blue _ <<<"$pixels"
    dt_log "$name: tool tip $(tool_tip | tr '\n' '|'); icon $pixels"
    case $kind in
        guarding) ((red == 0 && blue > 0)) || fail "$name: the icon should be the coloured eye without red ($pixels)" ;;
        nosensor) ((red > 0 && blue == 0)) || fail "$name: the icon should be the greyed eye struck out in red ($pixels)" ;;
    esac
    tray_screenshot "guard-$name"
}

# plot_band_pixels NAME: captures the live plot (on the "Advanced" page,
# at 280, 10 of the page, 231 x 391) into NAME.png and counts its band's
# pixels (blue: more blue than red).
plot_band_pixels() {
    local x y w h
    read -r x y w h < <(geometry "$win")
    import -window root "$DT_TMP/root.png"
    convert "$DT_TMP/root.png" -crop "231x391+$((x + PAGE_X + 280))+$((y + PAGE_Y + 10))" +repage "$ARTIFACTS/$1.png"
    convert "$ARTIFACTS/$1.png" -depth 8 txt:- |
        awk -F'[(),]+' 'NR > 1 && $5 > $3 + 40 { n++ } END { print n + 0 }'
}
plot_has_band() { (($(plot_band_pixels guard-plot-sensor) > 1000)); }

# 1. No sensor at start: said in the tray, no notification; the plot has
#    nothing for the ticks without a sample (no band over its height).
check_state absent "No sensor" nosensor
(($(notifications) == 0)) || fail "a notification at start without a sensor"
band=$(plot_band_pixels guard-plot-no-sensor)
((band == 0)) || fail "the plot shows $band band pixels with no sensor (see guard-plot-no-sensor.png)"

# 2. Plugged in: guarding after the arrival's settle, one notification.
touch "$present"
udev_send add "${UDEV_SENSOR[@]}" >/dev/null
check_state plugged "Guarding: Talvo, Kestrin (simulated), serial SIM0001" guarding
wait_for "$DT_TIMEOUT" "the notification that the sensor is back" test "$(notifications_with "$BACK")" -ge 1
wait_for "$DT_TIMEOUT" "the plot's band once the sensor reports" plot_has_band

# 3. Unplugged: no sensor again, one notification.
rm -f "$present"
udev_send remove "${UDEV_SENSOR[@]}" >/dev/null
check_state unplugged "No sensor" nosensor
wait_for "$DT_TIMEOUT" "the notification that the sensor is gone" test "$(notifications_with "$LOST")" -ge 1

# Still one each a while later: no repeats while a state holds.
sleep 1.5
(($(notifications_with "$BACK") == 1)) || fail "$(notifications_with "$BACK") notifications that the sensor is back"
(($(notifications_with "$LOST") == 1)) || fail "$(notifications_with "$LOST") notifications that the sensor is gone"
(($(notifications) == 2)) || fail "$(notifications) notifications in all, expected 2"

# 4. Plugged in again without any device event (a machine where none
#    arrive): the program finds the sensor by itself and guards again.
touch "$present"
check_state found "Guarding: Talvo, Kestrin (simulated), serial SIM0001" guarding
told() { dt_monitor_calls "$BUS_MONITOR" org.freedesktop.Notifications Notify | grep -cF "string \"$1\"" || true; }
wait_for "$DT_TIMEOUT" "the notification that the sensor is back, found without an event" \
    test "$(told "$BACK")" -ge 2
dt_log "PASS"
