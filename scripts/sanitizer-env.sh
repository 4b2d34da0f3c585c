# shellcheck shell=bash
# Sourced: the run-time options of the sanitizer build.
# Qt and the system libraries are built without frame pointers: only the
# slow unwinder finds the frames that the leak suppressions name.
sanitizer_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$sanitizer_top/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
