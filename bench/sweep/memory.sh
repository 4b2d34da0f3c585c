#!/usr/bin/env bash
# Peak memory of kestrin-trace on a 24-hour recording (8,640,000 ticks: a
# quiet room, a marked walk past every 30 s, a smaller disturbance between
# them): replay, the floor, which reads as it goes; sweep over the whole
# grid; suggest; plot. Each figure is the peak resident set of the process
# (getrusage of the child), beside the replay's of the same run; with
# OTHER_TRACE set to another build's kestrin-trace, that one runs the same
# commands side by side.
#   bench/sweep/memory.sh [BUILD_DIR] [TICKS]     (defaults: build, 8640000)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
ticks=${2:-8640000}
trace=$build/tools/trace/kestrin-trace
[[ -x $trace ]] || { echo "memory.sh: $trace was not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

recording=$work/day.txt
awk -v periods=$((ticks / 3000)) -f "$top/bench/sweep/room.awk" > "$recording"

# peak BINARY ARGS...: "PEAK_MB SECONDS" of one run, its output thrown away.
peak() {
    python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
code = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                      env={"QT_QPA_PLATFORM": "offscreen", "PATH": "/usr/bin:/bin"}).returncode
took = time.monotonic() - start
if code not in (0, 1):
    sys.exit(f"memory.sh: {' '.join(sys.argv[1:])} ended with {code}")
print(f"{resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024:.1f} {took:.1f}")
PY
}

# table BINARY: one line per command, the peak and its ratio to replay's.
table() {
    local bin=$1 floor name mb seconds
    read -r floor seconds < <(peak "$bin" replay "$recording")
    printf '   %-8s %8.1f MB  %5.2f x replay  %6.1f s\n' replay "$floor" 1 "$seconds"
    for name in sweep suggest plot; do
        case $name in
            sweep) read -r mb seconds < <(peak "$bin" sweep --csv "$recording") ;;
            suggest) read -r mb seconds < <(peak "$bin" suggest "$recording") ;;
            plot) read -r mb seconds < <(peak "$bin" plot --out "$work/day.png" "$recording") ;;
        esac
        printf '   %-8s %8.1f MB  %5.2f x replay  %6.1f s\n' "$name" "$mb" "$(awk -v a="$mb" -v b="$floor" 'BEGIN { print a / b }')" "$seconds"
    done
}

echo "== kestrin-trace peak memory: $(grep -c '^[0-9]' "$recording") ticks ($(du -m "$recording" | cut -f1) MB, $(grep -c '^# mark' "$recording") marks), $(nproc) cores"
echo "   $trace"
table "$trace"
if [[ -n ${OTHER_TRACE:-} ]]; then
    echo "   $OTHER_TRACE"
    table "$OTHER_TRACE"
fi
