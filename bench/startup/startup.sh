#!/usr/bin/env bash
# Start-up and memory of one or more builds of the program, side by side
# on one private desktop (Xvfb, openbox, trayer), in turns: each run starts
# a copy with --hidden and the simulated sensor playing a quiet room, and
# takes
#   - the time from the exec to the tray icon mapped in the tray, and the
#     processor time the program used until then (all its threads, from
#     /proc/PID/task/*/schedstat: on a loaded machine the steadier figure),
#   - its memory once settled, hidden (Rss, the private pages Private_Clean
#     + Private_Dirty, and Private_Dirty alone, of /proc/PID/smaps_rollup;
#     a library's clean pages count as private while no other process maps
#     them, so the first private figure moves with what else runs),
#   - the same after a second start has shown its panel, which stays up,
#   - whether an OpenGL driver (Mesa's swrast, llvmpipe) got loaded.
# Beside them, BUILD_DIR/bench/idle/idle-timer --tray, a Qt program that
# only puts an icon in the tray: the floor of the time to the tray (it has
# no panel, so no figures after a second start). Prints each run, then
# each program's medians.
#
# Usage: bench/startup/startup.sh BUILD_DIR [RUNS] [PROGRAM...]
#   PROGRAM defaults to BUILD_DIR/kestrin-control; give another build's
#   binary beside it to compare. RUNS defaults to 7.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
runs=${2:-7}
shift $(($# < 2 ? $# : 2))
programs=("$@")
((${#programs[@]})) || programs=("$build/kestrin-control")
idle_bin=$build/bench/idle/idle-timer
[[ -x $idle_bin ]] || { echo "startup: $idle_bin was not built" >&2; exit 1; }
programs+=("$idle_bin")

# shellcheck source=../../tests/desktop/lib/desktop-env.sh
source "$top/tests/desktop/lib/desktop-env.sh" "$build"
DT_NAME=startup
desktop_start
script=$DT_TMP/quiet.txt
python3 "$top/bench/quiet-room.py" 60000 "$script"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
memory() {
    awk '/^Rss:/ { r = $2 } /^Private_(Clean|Dirty):/ { p += $2 } /^Private_Dirty:/ { d = $2 } END { print r, p, d }' \
        "/proc/$1/smaps_rollup"
}
# (a thread that ends meanwhile is left out)
cpu_ms() { { cat /proc/"$1"/task/*/schedstat 2>/dev/null || true; } | awk '{ n += $1 } END { printf "%d\n", n / 1e6 }'; }
gl_loaded() { grep -Eqs 'swrast|llvmpipe|libLLVM|dri\.so' "/proc/$1/maps" && echo yes || echo no; }

results=$DT_TMP/results
: >"$results"
for ((run = 0; run < runs; run++)); do
    for program in "${programs[@]}"; do
        home=$DT_TMP/home$run-$RANDOM
        mkdir -p "$home/config" "$home/data" "$home/run" "$home/state"
        chmod 700 "$home/run"
        start_env=(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
            XDG_RUNTIME_DIR="$home/run" XDG_STATE_HOME="$home/state"
            LD_PRELOAD="$build/libkestrin-simsensor.so" KESTRIN_SIM_ABSENT=0 KESTRIN_SIM_SCRIPT="$script")
        option=--hidden
        [[ $program == "$idle_bin" ]] && option=--tray
        t0=$(now_ms)
        dt_spawn "$DT_TMP/copy.log" env "${start_env[@]}" "$program" "$option"
        pid=$DT_LAST_PID
        # Started in the tray, its only mapped window is the tray icon.
        until [[ -n $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null) ]]; do
            ((($(now_ms) - t0) < 30000)) || { echo "startup: no tray icon from $program" >&2; exit 1; }
        done
        tray_ms=$(($(now_ms) - t0))
        tray_cpu=$(cpu_ms "$pid")
        sleep 3
        read -r rss_hidden private_hidden dirty_hidden < <(memory "$pid")
        gl_hidden=$(gl_loaded "$pid")
        if [[ $program == "$idle_bin" ]]; then
            kill -TERM "$pid"
            wait_for "$DT_TIMEOUT" "$program to end" dt_gone "$pid"
            echo "$program $tray_ms $tray_cpu $rss_hidden $private_hidden $dirty_hidden 0 0 0 $gl_hidden -" |
                tee -a "$results"
            continue
        fi
        env "${start_env[@]}" "$program" >/dev/null 2>&1
        wait_for "$DT_TIMEOUT" "the panel of $program" \
            xdotool search --onlyvisible --all --pid "$pid" --name "^$APP_TITLE\$"
        sleep 3
        read -r rss_shown private_shown dirty_shown < <(memory "$pid")
        gl_shown=$(gl_loaded "$pid")
        kill -TERM "$pid"
        wait_for "$DT_TIMEOUT" "$program to end" dt_gone "$pid"
        echo "$program $tray_ms $tray_cpu $rss_hidden $private_hidden $dirty_hidden $rss_shown $private_shown $dirty_shown" \
            "$gl_hidden $gl_shown" |
            tee -a "$results"
    done
done

echo
echo "medians over $runs runs (ms; kB):"
printf '%-44s %8s %8s %10s %10s %10s %10s %10s %10s %s\n' program tray_ms tray_cpu \
    rss_hidden priv_hidden dirty_hidden rss_shown priv_shown dirty_shown "GL hidden/shown"
for program in "${programs[@]}"; do
    awk -v p="$program" '$1 == p' "$results" | python3 -c '
import statistics, sys
rows = [line.split() for line in sys.stdin]
cols = [statistics.median(int(r[i]) for r in rows) for i in range(1, 9)]
print("%-44s %8d %8d %10d %10d %10d %10d %10d %10d %s/%s" % (rows[0][0], *cols, rows[-1][9], rows[-1][10]))'
done
