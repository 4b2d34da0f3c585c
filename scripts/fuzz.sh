#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz, with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a bounded time, all at
# once, starting from the committed seeds in fuzz/corpus/<target>. New
# inputs go to build-fuzz/corpus/<target>, findings to build-fuzz/findings.
#   scripts/fuzz.sh [SECONDS_EACH] [TARGET...]     default 60 s, every target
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

export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizer/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/findings build-fuzz/logs
pids=()
for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t"
    # Each target in a folder of its own: the settings target writes files.
    (cd build-fuzz/logs && exec "$top/build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 \
        -print_final_stats=1 -artifact_prefix="$top/build-fuzz/findings/$t-" \
        "$top/build-fuzz/corpus/$t" "$top/fuzz/corpus/$t" >"$t.log" 2>&1) &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then status=clean; else status="FOUND SOMETHING (see build-fuzz/logs/$t.log)"; failed=1; fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/logs/$t.log" | grep -o '[0-9]*$' || echo '?')
    corpus=$(find "build-fuzz/corpus/$t" -type f | wc -l)
    printf '%-14s %12s inputs in %ss, corpus %s, %s\n' "$t" "$runs" "$seconds" "$corpus" "$status"
done
exit $failed
