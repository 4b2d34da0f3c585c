#!/usr/bin/env bash
# Builds and runs the benchmarks and prints the figures:
#   1. the per-tick work (bench/micro): the detector alone, whole ticks
#      hidden and on "Advanced", the plot's share, a day of ticks with the
#      resident memory before and after;
#   2. the real program with the simulated sensor, 60 s hidden in the tray
#      and 60 s on "Advanced", its CPU share beside a do-nothing Qt program
#      with a 10 ms timer (bench/idle) measured in the same run;
#   3. the same side by side in several copies (bench/sidebyside): one
#      copy's share moves by some ±15 % with the processor it lands on and
#      the machine's other work, the mean of ten copies by some ±3 %;
#   4. kestrin-trace sweep over the whole grid and a 10-minute recording
#      (bench/sweep/sweep.sh, also runnable on its own), and the tool's peak
#      memory on a 24-hour recording (bench/sweep/memory.sh).
# Everything runs on private X servers (Xvfb, openbox, trayer) that are
# stopped at the end.
#
# Usage: scripts/bench.sh [BUILD_DIR] [SECONDS]   (defaults: build, 60)
# Copies side by side: BENCH_HIDDEN_COPIES (10, for twice SECONDS) and
# BENCH_ADVANCED_COPIES (6, for SECONDS); 0 leaves that run out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
seconds=${2:-60}

"$top/scripts/deps.sh" build test
"$top/scripts/build.sh" "$build"
build=$(cd "$build" && pwd)

bench_bin=$build/bench/micro/kestrin-bench
idle_bin=$build/bench/idle/idle-timer
for bin in "$bench_bin" "$idle_bin"; do
    [[ -x "$bin" ]] || { echo "bench.sh: $bin was not built" >&2; exit 1; }
done
simsensor=$(find "$build" -name libkestrin-simsensor.so -print -quit)

# The desktop of the desktop tests: its own X server, window manager and
# tray, all taken down on exit.
# shellcheck source=../tests/desktop/lib/desktop-env.sh
source "$top/tests/desktop/lib/desktop-env.sh" "$build"
DT_NAME=bench
desktop_start

echo
echo "== Per-tick work ($(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'))"
echo "   (shown-panel figures run at the real pace, one tick per 10 ms for 5 s)"
json=$DT_TMP/micro.json
HOME=$APP_HOME XDG_CONFIG_HOME=$APP_CONFIG XDG_DATA_HOME=$APP_DATA XDG_RUNTIME_DIR=$APP_RUNTIME \
    QT_LOGGING_RULES="kestrin.*=false" \
    "$bench_bin" --benchmark_min_time=1 --benchmark_out="$json" --benchmark_out_format=json \
    >"$DT_TMP/micro.txt" 2>&1 || { cat "$DT_TMP/micro.txt" >&2; exit 1; }
python3 - "$json" <<'EOF'
import json, sys
rows = json.load(open(sys.argv[1]))["benchmarks"]
names = {
    "BM_ProcessSample": "processSample alone",
    "BM_TickHidden": "whole tick, panel hidden in the tray",
    "BM_TickAdvanced": "whole tick, panel on \"Advanced\" (drawn)",
    "BM_ReadoutsAdvanced": "  its readouts alone (two LCDs, plot paused)",
    "BM_PlotTickAdvanced": "  its plot alone",
    "BM_PlotTickAdvancedReplotEveryTick": "  its plot if redrawn on every tick",
    "BM_IdleAdvanced": "  the event loop alone at that pace",
    "BM_PlotTickHidden": "plot's part of a tick, hidden",
    "BM_Replot/fill:1": "one redraw of the plot",
    "BM_Replot/fill:0": "  the same without the channel fill",
}
scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
byname = {r["name"].replace("/iterations:500", "").replace("/iterations:1", ""): r for r in rows}
for name, label in names.items():
    r = byname.get(name)
    if not r:
        continue
    us = r["cpu_time"] * scale[r["time_unit"]]
    share = f"{r['core%@100Hz']:8.3f} % of a core at 100 ticks/s" if "core%@100Hz" in r else ""
    print(f"  {label:44s} {us:10.3f} us CPU  {share}")
r = byname.get("BM_DayOfTicks")
if r:
    print(f"  a day of ticks ({int(r['ticks'])}, hidden): {r['real_time']:.1f} s,"
          f" VmRSS {int(r['VmRSS_before_kB'])} kB before, {int(r['VmRSS_after_kB'])} kB after,"
          f" {int(r['points_kept'])} points kept per graph")
EOF

# Process CPU time (utime + stime) in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# measure LABEL: CPU share of the app and of the idle program over $seconds.
measure() {
    local a0 i0 a1 i1
    a0=$(cpu_ticks "$APP_PID")
    i0=$(cpu_ticks "$IDLE_PID")
    sleep "$seconds"
    a1=$(cpu_ticks "$APP_PID")
    i1=$(cpu_ticks "$IDLE_PID")
    python3 - "$1" "$seconds" "$hz" "$((a1 - a0))" "$((i1 - i0))" <<'EOF'
import sys
label, secs, hz, app, idle = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
a = 100.0 * app / hz / secs
i = 100.0 * idle / hz / secs
ratio = f"{a / i:.2f} x the idle program" if idle else "idle program below the clock's resolution"
print(f"  {label:30s} app {a:6.2f} %   idle Qt program {i:6.2f} %   ({ratio})")
EOF
}

# A quiet room: noise of a few counts around mid-scale, one line per 10 ms.
script=$DT_TMP/quiet.txt
python3 "$top/bench/quiet-room.py" 30000 "$script"

echo
if [[ -n "$simsensor" ]]; then
    echo "== The program with the simulated sensor, ${seconds} s each ($(nproc) cores)"
    app_start LD_PRELOAD="$simsensor" KESTRIN_SIM_SCRIPT="$script" QT_LOGGING_RULES="kestrin.*=false"
else
    # Without the simulated sensor the program still ticks on the device it
    # could not open, showing the no-sample value.
    echo "== The program without a sensor (no libkestrin-simsensor.so built), ${seconds} s each ($(nproc) cores)"
    app_start QT_LOGGING_RULES="kestrin.*=false"
fi
dt_spawn "$DT_TMP/idle.log" "$idle_bin"
IDLE_PID=$DT_LAST_PID
win=$(app_window)

# OK hides the panel to the tray.
click_in "$win" 95 472
wait_for "$DT_TIMEOUT" "the panel hidden in the tray after OK" is_unmapped "$win"
sleep 2
measure "hidden in the tray"

# A click on the tray icon brings the panel back; then the "Advanced" tab.
wait_for "$DT_TIMEOUT" "the tray icon" tray_icon_window
click_window_centre "$(tray_icon_window)"
wait_for "$DT_TIMEOUT" "the panel shown again after a click on the tray icon" is_viewable "$win"
click_in "$win" 127 22
sleep 2
screenshot bench-advanced "$win"
measure "on \"Advanced\""

app_running || fail "the program ended during the measurement"
echo
echo "Screenshot of the measured panel: $ARTIFACTS/bench-advanced.png"

hidden_copies=${BENCH_HIDDEN_COPIES:-10}
advanced_copies=${BENCH_ADVANCED_COPIES:-6}
if [[ -n "$simsensor" ]] && ((hidden_copies > 0 || advanced_copies > 0)); then
    echo
    echo "== Side by side in several copies on one desktop ($(nproc) cores)"
    # One private desktop at a time: this one's programs and X server go.
    dt_kill_all
    if ((hidden_copies > 0)); then
        echo "   hidden in the tray, $hidden_copies copies of each, $((2 * seconds)) s:"
        "$top/bench/sidebyside/sidebyside.sh" "$build" hidden "$((2 * seconds))" "$hidden_copies"
    fi
    if ((advanced_copies > 0)); then
        echo "   on \"Advanced\", $advanced_copies copies of each, $seconds s:"
        "$top/bench/sidebyside/sidebyside.sh" "$build" advanced "$seconds" "$advanced_copies"
    fi
fi

echo
"$top/bench/sweep/sweep.sh" "$build"
"$top/bench/sweep/memory.sh" "$build"
