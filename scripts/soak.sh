#!/usr/bin/env bash
# Runs the fault soaks and prints their figures: first in the normal build
# (the times and memory figures), then in the sanitizer build (build-asan)
# with leak checking, so that nothing the faults touch is leaked or used
# after it is freed.
#   scripts/soak.sh [--quick]     --quick: a tenth of the cycles and ticks
# The full-file-system part of the settings soak needs root; it is skipped
# otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cycles=10000 ticks=8640000 rounds=60 asan_ticks=864000
if [[ "${1:-}" == --quick ]]; then
    cycles=1000 ticks=864000 rounds=10 asan_ticks=86400
fi

scripts/deps.sh build
scripts/build.sh build
scripts/build.sh build-asan -DKESTRIN_SANITIZE=ON

failed=0
run() {
    echo
    echo "== $*"
    "$@" || failed=1
}
export QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS DISPLAY
run build/soak/soak_attach "$cycles"
run build/soak/soak_ticks "$ticks"
run build/soak/soak_settings "$rounds"

# shellcheck source-path=SCRIPTDIR source=sanitizer-env.sh
source "$top/scripts/sanitizer-env.sh"
echo
echo "== the same under AddressSanitizer, UndefinedBehaviorSanitizer and the leak check"
run build-asan/soak/soak_attach "$cycles"
run build-asan/soak/soak_ticks "$asan_ticks"
run build-asan/soak/soak_settings "$((rounds / 6 > 0 ? rounds / 6 : 1))"

echo
if ((failed)); then echo "soak: FAILED"; else echo "soak: all soaks passed"; fi
exit $failed
