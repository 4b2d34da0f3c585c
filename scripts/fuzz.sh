#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz, with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a bounded time, all at
# once, starting from the committed seeds in fuzz/corpus/<target>. New
# inputs go to build-fuzz/corpus/<target>, findings to build-fuzz/findings.
#   scripts/fuzz.sh [SECONDS_EACH] [TARGET...]     default 60 s, every target
# FUZZ_WORKERS=N runs N processes per target on a shared corpus (default 1).
# Prints the executions per target; fails when any target found something.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-60}
shift || true
all=(hidread detector settings popupgeometry scripts)
targets=("${@:-${all[@]}}")

scripts/deps.sh build fuzz
if [[ ! -f build-fuzz/build.ninja ]]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKESTRIN_FUZZ=ON -DKESTRIN_SANITIZE=ON \
        -DKESTRIN_BUILD_TESTS=OFF
fi
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# Fast unwinding: the suppressions that apply here name whole libraries.
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/findings build-fuzz/logs
workers=${FUZZ_WORKERS:-1}
pids=()
for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t"
    for ((w = 1; w <= workers; ++w)); do
        # Each target in a folder of its own: the settings target writes files.
        (cd build-fuzz/logs && exec "$top/build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 \
            -print_final_stats=1 -artifact_prefix="$top/build-fuzz/findings/$t-" \
            "$top/build-fuzz/corpus/$t" "$top/fuzz/corpus/$t" >"$t.$w.log" 2>&1) &
        pids+=("$t:$!")
    done
done

declare -A found=()
for entry in "${pids[@]}"; do
    wait "${entry#*:}" || found[${entry%%:*}]=1
done
failed=0
for t in "${targets[@]}"; do
    runs=0
    for ((w = 1; w <= workers; ++w)); do
        n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/logs/$t.$w.log" | grep -o '[0-9]*$' || echo 0)
        runs=$((runs + n))
    done
    if [[ -n "${found[$t]:-}" ]]; then
        status="FOUND SOMETHING (see build-fuzz/logs/$t.*.log)"
        failed=1
    else
        status=clean
    fi
    corpus=$(find "build-fuzz/corpus/$t" -type f | wc -l)
    printf '%-14s %12s inputs in %s x %ss, corpus %s, %s\n' "$t" "$runs" "$workers" "$seconds" "$corpus" "$status"
done
exit $failed
