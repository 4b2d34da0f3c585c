#!/usr/bin/env bash
# Builds the program and its unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan) and runs the unit suite there with
# leak checking on. Any sanitizer report fails the test that caused it.
#   scripts/sanitize.sh               the whole unit suite
#   scripts/sanitize.sh -R PATTERN    only the matching tests (ctest's -R)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/deps.sh build
scripts/build.sh build-asan -DKESTRIN_SANITIZE=ON

# Qt and the system libraries are built without frame pointers: only the
# slow unwinder finds the frames that the leak suppressions name.
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-asan
ctest -L unit --output-on-failure -j "$(nproc)" "$@"
