#!/usr/bin/env bash
# Speed of `kestrin-trace sweep`: the whole grid (sensitivity 1..100 by
# trigger level 1..100, 10,000 setting pairs) over a 10-minute recording
# (60,000 ticks: a quiet room, a marked walk past every 30 s, a smaller
# disturbance between them), on 2 cores (taskset) and on all of them.
# Prints the fastest and the slowest of RUNS runs each, wall clock.
#   bench/sweep/sweep.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
runs=${2:-5}
trace=$build/tools/trace/kestrin-trace
[[ -x $trace ]] || { echo "sweep.sh: $trace was not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

recording=$work/ten-minutes.txt
awk -v periods=20 -f "$top/bench/sweep/room.awk" > "$recording"

# run CPUS: the fastest and slowest wall time of the runs, in seconds.
run() {
    local cpus=$1 times=() start
    for ((i = 0; i < runs; ++i)); do
        start=$EPOCHREALTIME
        taskset -c "$cpus" "$trace" sweep --csv "$recording" > "$work/table.csv"
        times+=("$start $EPOCHREALTIME")
    done
    printf '%s\n' "${times[@]}" | awk '{ t = $2 - $1; if (NR == 1 || t < best) best = t; if (t > worst) worst = t }
        END { printf "%.2f to %.2f s", best, worst }'
}

echo "== kestrin-trace sweep: 10,000 pairs over 60,000 ticks ($(grep -c '^[0-9]' "$recording") samples, $(grep -c '^# mark' "$recording") marks)"
echo "   2 cores (CPUs 0,1):   $(run 0,1)"
echo "   1 core (CPU 0):       $(run 0)"
echo "   all $(nproc) cores:          $(run "0-$(($(nproc) - 1))")"
echo "   table rows: $(($(wc -l < "$work/table.csv") - 1))"
