#!/usr/bin/env bash
# Starts the built Kestrin Control against a simulated sensor: the
# simulated hidapi is preloaded in front of the system's, and plays a
# script (a quiet room with an occasional step unless KESTRIN_SIM_SCRIPT
# names another). KESTRIN_SIM_LOG, when set, records the exchange.
#   scripts/run-simulated.sh [app arguments...]
# Build first (scripts/build.sh build, or ./run --simulated does both).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIN_BUILD_DIR:-$top/build}
app=$build/kestrin-control
sim=$build/libkestrin-simsensor.so
for f in "$app" "$sim"; do
    [[ -e "$f" ]] || { echo "run-simulated: $f is missing; build with scripts/build.sh build" >&2; exit 1; }
done
export KESTRIN_SIM_SCRIPT=${KESTRIN_SIM_SCRIPT:-$top/tools/simsensor/scripts/quiet-then-step.txt}
# A build with AddressSanitizer needs its runtime first of all.
asan=$(ldd "$app" | awk '/libasan\.so/ && !found { print $3; found = 1 }')
export LD_PRELOAD=${asan:+$asan:}$sim${LD_PRELOAD:+:$LD_PRELOAD}
exec "$app" "$@"
