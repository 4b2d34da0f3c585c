#!/usr/bin/env bash
# Start-up and memory of one or more builds of the program, side by side
# on one private desktop (Xvfb, openbox, trayer), in turns: each run starts
# a copy with --hidden and the simulated sensor playing a quiet room, and
# takes
#   - the time from the exec to the tray icon mapped in the tray,
#   - its memory once settled, hidden (VmRSS, and the private pages:
#     Private_Clean + Private_Dirty of /proc/PID/smaps_rollup),
#   - the same after a second start has shown its panel, which stays up,
#   - whether an OpenGL driver (Mesa's swrast, llvmpipe) got loaded.
# Prints each run, then each program's medians.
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

# shellcheck source=../../tests/desktop/lib/desktop-env.sh
source "$top/tests/desktop/lib/desktop-env.sh" "$build"
DT_NAME=startup
desktop_start
script=$DT_TMP/quiet.txt
python3 "$top/bench/quiet-room.py" 60000 "$script"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
memory() { awk '/^Rss:/ { r = $2 } /^Private_(Clean|Dirty):/ { p += $2 } END { print r, p }' "/proc/$1/smaps_rollup"; }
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
        t0=$(now_ms)
        dt_spawn "$DT_TMP/copy.log" env "${start_env[@]}" "$program" --hidden
        pid=$DT_LAST_PID
        until [[ -n $(xdotool search --onlyvisible --all --pid "$pid" --class '^kestrin-control$' 2>/dev/null) ]]; do
            ((($(now_ms) - t0) < 30000)) || { echo "startup: no tray icon from $program" >&2; exit 1; }
        done
        tray_ms=$(($(now_ms) - t0))
        sleep 3
        read -r rss_hidden private_hidden < <(memory "$pid")
        gl_hidden=$(gl_loaded "$pid")
        env "${start_env[@]}" "$program" >/dev/null 2>&1
        wait_for "$DT_TIMEOUT" "the panel of $program" \
            xdotool search --onlyvisible --all --pid "$pid" --name "^$APP_TITLE\$"
        sleep 3
        read -r rss_shown private_shown < <(memory "$pid")
        gl_shown=$(gl_loaded "$pid")
        kill -TERM "$pid"
        wait_for "$DT_TIMEOUT" "$program to end" dt_gone "$pid"
        echo "$program $tray_ms $rss_hidden $private_hidden $rss_shown $private_shown $gl_hidden $gl_shown" |
            tee -a "$results"
    done
done

echo
echo "medians over $runs runs (kB; ms):"
printf '%-60s %8s %10s %10s %10s %10s %s\n' program tray_ms rss_hidden priv_hidden rss_shown priv_shown "GL hidden/shown"
for program in "${programs[@]}"; do
    awk -v p="$program" '$1 == p' "$results" | python3 -c '
import statistics, sys
rows = [line.split() for line in sys.stdin]
cols = [statistics.median(int(r[i]) for r in rows) for i in range(1, 6)]
print("%-60s %8d %10d %10d %10d %10d %s/%s" % (rows[0][0], *cols, rows[-1][6], rows[-1][7]))'
done
