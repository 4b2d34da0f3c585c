#!/usr/bin/env bash
# Several copies of the program and of the idle Qt program (bench/idle),
# side by side on one private desktop over the same seconds, so that the
# machine's noise falls on all of them alike. Each copy has its own
# settings and runtime folders and the simulated sensor playing a quiet
# room; further programs given (another build of kestrin-control, say)
# run beside them the same way.
#
# Usage: bench/sidebyside/sidebyside.sh BUILD_DIR hidden|advanced [SECONDS] [COPIES] [PROGRAM...]
#   hidden    each copy started with --hidden (only the tray icon)
#   advanced  each copy's panel moved to a place of its own, "Advanced" shown
# Defaults: 60 s, 3 copies of each. Prints each copy's CPU share, the mean of
# each program and its ratio to the idle program's mean, the range and mean
# of each copy's ratio to the idle program of the same copy, then the pages
# of memory each program touches in 2 s (bench/sidebyside/pages.py). With
# PIN_CPUS set, each copy runs on a processor of its own (see below).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
mode=$2
seconds=${3:-60}
copies=${4:-3}
shift $(($# < 4 ? $# : 4))
programs=("$build/kestrin-control" "$@")
[[ $mode == hidden || $mode == advanced ]] || { echo "sidebyside: hidden or advanced, not $mode" >&2; exit 2; }

# shellcheck source=../../tests/desktop/lib/desktop-env.sh
source "$top/tests/desktop/lib/desktop-env.sh" "$build"
DT_NAME=sidebyside
desktop_start
idle_bin=$build/bench/idle/idle-timer
[[ -x "$idle_bin" ]] || { echo "sidebyside: $idle_bin was not built" >&2; exit 1; }

script=$DT_TMP/quiet.txt
python3 "$top/bench/quiet-room.py" 60000 "$script"

labels=()
pids=()
n=0
for ((copy = 0; copy < copies; copy++)); do
    for program in "${programs[@]}"; do
        home=$DT_TMP/copy$n
        mkdir -p "$home/config" "$home/data" "$home/run" "$home/state"
        chmod 700 "$home/run"
        args=()
        [[ $mode == hidden ]] && args=(--hidden)
        HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
            XDG_STATE_HOME=$home/state dt_spawn "$DT_TMP/copy$n.log" env \
            LD_PRELOAD="$build/libkestrin-simsensor.so" KESTRIN_SIM_ABSENT=0 KESTRIN_SIM_SCRIPT="$script" \
            QT_LOGGING_RULES="kestrin.*=false" "$program" ${args[@]+"${args[@]}"}
        pids+=("$DT_LAST_PID")
        labels+=("$program")
        n=$((n + 1))
    done
    dt_spawn "$DT_TMP/idle$copy.log" "$idle_bin"
    pids+=("$DT_LAST_PID")
    labels+=(idle)
done
sleep 4

# PIN_CPUS="2 3 4 ...": all the programs of copy i (and its idle program)
# run on the i-th processor named, so that the programs compared in a copy
# share that processor's conditions (the host's other guests, its caches).
if [[ -n ${PIN_CPUS:-} ]]; then
    read -ra cpus <<<"$PIN_CPUS"
    per=$((${#programs[@]} + 1))
    for ((i = 0; i < ${#pids[@]}; i++)); do
        taskset -a -cp "${cpus[$((i / per % ${#cpus[@]}))]}" "${pids[$i]}" >/dev/null
    done
fi

if [[ $mode == advanced ]]; then
    # Panels in a grid, none covering another, each on "Advanced".
    place=0
    for ((i = 0; i < ${#pids[@]}; i++)); do
        [[ ${labels[$i]} == idle ]] && continue
        # --all: the window of this process with that name (without it
        # xdotool takes a window matching either, another copy's panel).
        wait_for "$DT_TIMEOUT" "the panel of copy $i" x_search --all --onlyvisible --pid "${pids[$i]}" --name "^$APP_TITLE\$"
        win=$(x_search --all --onlyvisible --pid "${pids[$i]}" --name "^$APP_TITLE\$" | head -n 1)
        [[ $(xdotool getwindowpid "$win") == "${pids[$i]}" ]] || fail "the panel found for copy $i is another's"
        xdotool windowmove "$win" $(((place % 3) * 620)) $(((place / 3) * 520))
        sleep 0.5
        show_advanced_page "$win"
        place=$((place + 1))
    done
    pointer_to 1910 5
    screenshot sidebyside-advanced
fi
sleep 2

cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
before=()
for pid in "${pids[@]}"; do before+=("$(cpu_ticks "$pid")"); done
sleep "$seconds"
results=$DT_TMP/results
: >"$results"
for ((i = 0; i < ${#pids[@]}; i++)); do
    dt_gone "${pids[$i]}" && fail "${labels[$i]} ended during the measurement"
    echo "${labels[$i]} $(($(cpu_ticks "${pids[$i]}") - before[i]))" >>"$results"
done
python3 -c '
import sys
seconds, hz = float(sys.argv[1]), float(sys.argv[2])
shares = {}
for line in sys.stdin:
    name, ticks = line.rsplit(" ", 1)
    share = 100.0 * int(ticks) / hz / seconds
    shares.setdefault(name, []).append(share)
    print(f"  {name:60s} {share:6.2f} % of a core")
idle = sum(shares["idle"]) / len(shares["idle"])
for name, values in shares.items():
    mean = sum(values) / len(values)
    ratio = f"{mean / idle:.2f} x the idle program" if idle else "idle below the clock resolution"
    print(f"mean of {len(values)}: {name:52s} {mean:6.2f} %   ({ratio})")
# The programs of each copy against the idle program of the same copy.
for name in shares:
    if name == "idle":
        continue
    ratios = [p / i for p, i in zip(shares[name], shares["idle"]) if i]
    if ratios:
        print(f"per copy: {name:52s} {min(ratios):.2f} to {max(ratios):.2f} x, mean {sum(ratios) / len(ratios):.2f} x")
' "$seconds" "$(getconf CLK_TCK)" <"$results"

# What each copy touches in 2 s (200 wake-ups): after a sleep every page
# touched again costs a walk of the page tables, dearer on a virtual
# machine, so the count shows what a wake-up brings back.
for pid in "${pids[@]}"; do echo 1 >"/proc/$pid/clear_refs"; done
sleep 2
for ((i = 0; i < ${#pids[@]}; i++)); do echo "${labels[$i]} ${pids[$i]}"; done |
    python3 "$top/bench/sidebyside/pages.py" "$build"
echo "$(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg)"
