#!/usr/bin/env bash
# The shipped program against the simulated sensor: its start-up exchange
# must arrive byte for byte in the simulator's log, and its debug lines
# must show the simulated sensor's strings, feature reply and reads. A
# second run without the sensor must open nothing. The program is started
# the way users start it, through run-simulated.sh.
#   test_simsensor_app.sh RUN_SIMULATED BUILD_DIR WORK_DIR
set -euo pipefail
run_simulated=$1
build=$2
work=$3
rm -rf "$work"
mkdir -p "$work/config" "$work/data" "$work/run"
chmod 700 "$work/run"

fail() { echo "FAIL: $*" >&2; exit 1; }

pid=
stop_app() {
    if [[ -n "$pid" ]]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=
    fi
}
trap stop_app EXIT

# start_app NAME [VAR=VALUE...]: the app in the background, output in
# WORK/NAME-app.log, the simulator's log in WORK/NAME-sim.log.
start_app() {
    local name=$1; shift
    env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u KESTRIN_SIM_ABSENT \
        QT_QPA_PLATFORM=offscreen \
        XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" \
        XDG_STATE_HOME="$work/state" \
        KESTRIN_BUILD_DIR="$build" KESTRIN_SIM_LOG="$work/$name-sim.log" "$@" \
        bash "$run_simulated" --verbose >"$work/$name-app.log" 2>&1 &
    pid=$!
}

# wait_for SECONDS DESCRIPTION COMMAND...: until COMMAND succeeds.
wait_for() {
    local limit=$1 what=$2; shift 2
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || fail "no $what within $limit s"
        kill -0 "$pid" 2>/dev/null || fail "the app ended before $what"
        sleep 0.1
    done
}

has_line() { grep -Fxq -- "$2" "$1" 2>/dev/null; }

hex_zeros() { local i; for ((i = 0; i < $1; i++)); do printf ' 00'; done; }

# Run 1: a sensor that gives 150 samples of 600, then nothing.
script=$work/script.txt
{
    echo "# a steady 600 for 1.5 s, then no reports"
    for ((i = 0; i < 150; i++)); do echo 600; done
    echo "-"
} >"$script"
start_app present KESTRIN_SIM_SCRIPT="$script"
simlog=$work/present-sim.log
applog=$work/present-app.log
wait_for 60 "second output report in the simulator's log" \
    has_line "$simlog" "sent output report: 01 81$(hex_zeros 15)"
wait_for 60 "\"waiting...\" once the script ran out of reports" grep -q '^waiting\.\.\.$' "$applog"
stop_app

expected=$work/expected-exchange.txt
cat >"$expected" <<END
hid_enumerate 0000 0000 = 1 device
hid_free_enumeration
hid_open 2047 0301 = handle
hid_get_manufacturer_string 255 = 0
hid_get_product_string 255 = 0
hid_get_serial_number_string 255 = 0
hid_get_indexed_string 1 255 = 0
hid_set_nonblocking 1 = 0
hid_read 17 = 17 sample 600
hid_send_feature_report 17 = 17
sent feature report: 02 a0 0a 00 00$(hex_zeros 12)
sent feature request: 02$(hex_zeros 255)
hid_get_feature_report 256 = 17
hid_write 17 = 17
sent output report: 01 80$(hex_zeros 15)
hid_write 17 = 17
sent output report: 01 81$(hex_zeros 15)
END
actual=$work/actual-exchange.txt
grep -v '^script: ' "$simlog" | head -n "$(wc -l <"$expected")" >"$actual"
diff -u "$expected" "$actual" || fail "the start-up exchange differs (simulator log $simlog)"
grep -q '^hid_read 256 = 64 sample 600$' "$simlog" || fail "no sample read after the start-up"

for line in "Device Found" "  type:  2047 301 " "  serial_number:  SIM0001" \
    "  Manufacturer:  Talvo" "  Product:       Kestrin (simulated)" \
    "Manufacturer String:  Talvo" "Product String:  Kestrin (simulated)" \
    "Serial Number String:  SIM0001" "Indexed String 1:  Talvo" "Feature Report   "; do
    has_line "$applog" "$line" || fail "debug line \"$line\" missing (app output $applog)"
done
reply=$(grep -A17 -Fx "Feature Report   " "$applog" | tail -n 17 | tr '\n' ' ')
[[ "$reply" == "2 160 10 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " ]] || fail "feature reply logged as: $reply"
! grep -q "unable to open device" "$applog" || fail "the simulated sensor was not opened"

# Run 2: no sensor.
start_app absent KESTRIN_SIM_ABSENT=1 KESTRIN_SIM_SCRIPT="$script"
wait_for 60 "\"unable to open device\"" has_line "$work/absent-app.log" "unable to open device"
stop_app
has_line "$work/absent-sim.log" "hid_open 2047 0301 = null (sensor absent)" || fail "the absent sensor was opened"
! grep -q '^hid_write\|^hid_send_feature_report' "$work/absent-sim.log" || fail "reports sent to an absent sensor"
! grep -q "Device Found" "$work/absent-app.log" || fail "an absent sensor was enumerated"

# Run 3: the presence file alone, without any device event: taken away, it
# reads as an unplug; put back, as a replug, and the guard is back.
present=$work/sensor-present
touch "$present"
steady=$work/steady.txt
echo 511 >"$steady"
start_app presence KESTRIN_SIM_SCRIPT="$steady" KESTRIN_SIM_PRESENT_FILE="$present" \
    QT_LOGGING_RULES="kestrin.sensor.debug=true"
applog=$work/presence-app.log
count() { grep -Fxc -- "$1" "$applog" 2>/dev/null || true; }
has_count() { (($(count "$1") >= $2)); }
wait_for 60 "guarding with the sensor present" has_count "Guard state: Guarding" 1
rm -f "$present"
wait_for 30 "no sensor once the presence file is gone" has_count "Guard state: No sensor" 1
touch "$present"
wait_for 30 "guarding again once the presence file is back" has_count "Guard state: Guarding" 2
stop_app
(($(grep -c 'hid_open 2047 0301 = handle' "$work/presence-sim.log") == 2)) ||
    fail "the sensor should have been opened twice (simulator log $work/presence-sim.log)"
echo "simulated sensor: start-up exchange and debug lines as expected; presence file followed without events"
