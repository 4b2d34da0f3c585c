#!/usr/bin/env bash
# The sensor link under USB device events, end to end: the shipped program
# with the simulated sensor, on the private stage of private-udev.sh where
# the test plays udevd. Other devices' events must leave the link alone;
# the sensor's own unplug and return must be followed, and a flapping
# sensor must neither hold up the program nor keep it from guarding. Needs root
# (unshare); skipped (77) where that is not allowed.
#   test_link_events.sh BUILD_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
work=$2

# shellcheck source-path=SCRIPTDIR source=private-udev.sh
source "$here/private-udev.sh"
if [[ "${KESTRIN_PRIVATE_UDEV:-}" != 1 ]]; then
    rm -rf "$work"
    mkdir -p "$work"
fi
private_udev_enter "$@"

mkdir -p "$work/config" "$work/data" "$work/run"
chmod 700 "$work/run"
app_log=$work/app.log
sim_log=$work/sim.log
present=$work/sensor-present
touch "$present"
echo 511 >"$work/steady.txt"   # a report in every 10 ms slot

fail() {
    echo "FAIL: $*" >&2
    echo "--- program log (link lines) ---" >&2
    grep -E 'flag|Check|Detached|Guard state|monitor|USB' "$app_log" | tail -40 >&2 || true
    exit 1
}

pid=
stop_app() {
    if [[ -n "$pid" ]]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=
    fi
}
trap stop_app EXIT

# The program's lines carry the monotonic clock, as the simulator's and the
# sender's times do.
env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u KESTRIN_SIM_ABSENT \
    QT_QPA_PLATFORM=offscreen QT_MESSAGE_PATTERN='%{time boot} %{message}' QT_LOGGING_RULES='kestrin.sensor.debug=true' \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" \
    KESTRIN_BUILD_DIR="$build" KESTRIN_SIM_SCRIPT="$work/steady.txt" KESTRIN_SIM_PRESENT_FILE="$present" \
    KESTRIN_SIM_LOG="$sim_log" KESTRIN_SIM_LOG_TIMES=1 \
    bash "$top/scripts/run-simulated.sh" --verbose >"$app_log" 2>&1 &
pid=$!

count() { grep -Ec -- "$1" "$app_log" 2>/dev/null || true; }

# wait_until SECONDS DESCRIPTION COMMAND...
wait_until() {
    local limit=$1 what=$2; shift 2
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || fail "no $what within $limit s"
        [[ -d /proc/$pid ]] || fail "the program ended before $what"
        sleep 0.05
    done
}
has_count() { (($(count "$1") >= $2)); }

send() { udev_send "$@"; }
sensor=("${UDEV_SENSOR[@]}")

wait_until 30 "device monitor on the udev source" has_count '^ *[0-9.]+ The USB device monitor runs, on the udev source$' 1
wait_until 30 "guarding at start" has_count 'Guard state: Guarding$' 1

# A marker: a removal that names the sensor while it is still plugged in.
# The link checks it (one CheckDetachDev) and keeps the sensor; once its
# check is logged, every event sent before it has been handled.
markers=0
marker() {
    markers=$((markers + 1))
    send remove "${sensor[@]}" >/dev/null
    wait_until 20 "the check of marker $markers" has_count '^ *[0-9.]+ CheckDetachDev$' "$markers"
}

# Largest gap, in ms, between the sensor reads from FROM to TO (seconds).
max_read_gap() {
    awk -v from="$1" -v to="$2" '
        / hid_read / && $1 >= from && $1 <= to { if (last) { g = ($1 - last) * 1000; if (g > max) max = g } last = $1 }
        END { printf "%d\n", max }' "$sim_log"
}
reads_between() { awk -v from="$1" -v to="$2" '/ hid_read / && $1 >= from && $1 <= to { n++ } END { print n + 0 }' "$sim_log"; }
line_time() { grep -E -- "$1" "$app_log" | sed -n "${2:-1}p" | awk '{ print $1 }'; }

# 1. Other devices arrive (a hub with four devices): no flag, no settle, no
#    gap in the reads, no reopening.
t0=$(send --count 4 --gap-ms 20 add 046d c077 /devices/pci0000:00/0000:00:14.0/usb1/1-9.)
marker
t1=$(awk '{ print $1 }' <<<"$(tail -n 1 "$sim_log")")
gap=$(max_read_gap "$(awk -v t="$t0" 'BEGIN { print t - 0.05 }')" "$t1")
echo "arrivals of other devices: largest gap between sensor reads $gap ms"
((gap <= 50)) || fail "a gap of $gap ms between sensor reads around other devices' arrivals"
(($(count 'CheckAttachDev') == 0)) || fail "another device's arrival ran CheckAttachDev"
(($(count 'new interface device') == 0)) || fail "another device's arrival raised the detect flag"
(($(grep -c 'hid_open ' "$sim_log") == 1)) || fail "the sensor was opened again"

# 2. 100 removals of other devices while the sensor reports every 10 ms,
#    then 20 removals naming the sensor while it is still there: the link
#    stays Connected throughout.
send --count 100 --gap-ms 10 remove 1d6b 0002 /devices/pci0000:00/0000:00:14.0/usb2/2-1. >/dev/null
marker
for ((i = 0; i < 20; i++)); do marker; done
(($(count 'Kestrin Detached') == 0)) || fail "a removal detached a sensor that is still plugged in"
(($(count 'CheckDetachDev') == markers)) || fail "other devices' removals reached the link"
(($(count 'Guard state:') == 1)) || fail "the guard's state changed while the sensor stayed"
echo "removals: 100 of other devices and $((markers - 1)) naming the plugged-in sensor, no detach"

# 3. The sensor itself is unplugged: detached within one tick of the event.
rm -f "$present"
t_unplug=$(send remove "${sensor[@]}")
wait_until 20 "Kestrin Detached" has_count 'Kestrin Detached$' 1
t_detached=$(line_time 'Kestrin Detached$')
reads=$(reads_between "$t_unplug" "$t_detached")
echo "unplug: detached $(awk -v a="$t_unplug" -v b="$t_detached" 'BEGIN { printf "%.1f", (b - a) * 1000 }') ms after the event, $reads reads between"
((reads <= 2)) || fail "$reads reads between the sensor's removal and its detach (more than one tick)"
wait_until 20 "the guard's no-sensor state" has_count 'Guard state: No sensor$' 1

# 4. The sensor returns: opened after the 3 s settle, guarded again.
touch "$present"
t_plug=$(send add "${sensor[@]}")
wait_until 30 "guarding again" has_count 'Guard state: Guarding$' 2
(($(count 'CheckAttachDev') == 1)) || fail "the sensor's arrival ran CheckAttachDev $(count 'CheckAttachDev') times"
t_open=$(grep 'hid_open ' "$sim_log" | sed -n 2p | awk '{ print $1 }')
[[ -n "$t_open" ]] || fail "the returned sensor was not opened"
settle=$(awk -v a="$t_plug" -v b="$t_open" 'BEGIN { printf "%d", (b - a) * 1000 }')
echo "return: opened $settle ms after the arrival"
((settle >= 2950)) || fail "the returned sensor was opened after $settle ms, before the settle"
grep 'hid_open ' "$sim_log" | sed -n 2p | grep -q '= handle' || fail "the returned sensor did not open"
samples_since() { (($(awk -v t="$1" '$1 > t && / sample / { n++ } END { print n + 0 }' "$sim_log") >= $2)); }
wait_until 10 "samples from the returned sensor" samples_since "$t_open" 10

# 5. The sensor flaps: 100 unplugs and replugs, one every 300 ms (30 s),
#    the presence file following each. Every event is taken up within
#    100 ms of being sent, so nothing holds up the event loop, and the
#    guard is back within 5 s of the last replug.
guarding_before=$(count 'Guard state: Guarding$')
removals_before=$(count 'device removed, set flag$')
arrivals_before=$(count 'new interface device, set flag$')
sent_removals=()
sent_arrivals=()
t_flap=$(awk '{ print $1 }' /proc/uptime)
for ((i = 0; i < 100; i++)); do
    if ((i % 2 == 0)); then
        rm -f "$present"
        sent_removals+=("$(send remove "${sensor[@]}")")
    else
        touch "$present"
        sent_arrivals+=("$(send add "${sensor[@]}")")
    fi
    # The next toggle 300 ms after this one was due.
    sleep "$(awk -v start="$t_flap" -v i="$i" '{ d = start + (i + 1) * 0.3 - $1; print (d > 0 ? d : 0) }' /proc/uptime)"
done
t_last=${sent_arrivals[-1]}
wait_until 30 "guarding again after the flapping" has_count 'Guard state: Guarding$' $((guarding_before + 1))
t_back=$(line_time 'Guard state: Guarding$' $((guarding_before + 1)))
wait_until 10 "every flap taken up" has_count 'new interface device, set flag$' $((arrivals_before + 50))
# latest_take_up KIND_LINE FIRST_INDEX SENT_TIMES...: the longest time, in
# ms, from sending an event to the program's line for it.
latest_take_up() {
    local line=$1 first=$2; shift 2
    grep -E -- "$line" "$app_log" | tail -n +"$((first + 1))" | awk '{ print $1 }' |
        paste -d ' ' - <(printf '%s\n' "$@") |
        awk '{ d = ($1 - $2) * 1000; if (d > max) max = d } END { printf "%d\n", max }'
}
slowest_removal=$(latest_take_up 'device removed, set flag$' "$removals_before" "${sent_removals[@]}")
slowest_arrival=$(latest_take_up 'new interface device, set flag$' "$arrivals_before" "${sent_arrivals[@]}")
span=$(awk -v a="$t_flap" -v b="$t_last" 'BEGIN { printf "%.1f", b - a }')
back=$(awk -v a="$t_last" -v b="$t_back" 'BEGIN { printf "%d", (b - a) * 1000 }')
echo "flapping: 100 toggles in $span s; each taken up within $slowest_removal ms (removals), $slowest_arrival ms (arrivals); guarding $back ms after the last"
((slowest_removal <= 100 && slowest_arrival <= 100)) ||
    fail "an event waited $slowest_removal / $slowest_arrival ms before the program took it up"
((back <= 5000)) || fail "guarding again $back ms after the last replug"
echo "PASS"
