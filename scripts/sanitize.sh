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

# shellcheck source-path=SCRIPTDIR source=sanitizer-env.sh
source "$top/scripts/sanitizer-env.sh"
cd build-asan
ctest -L unit --output-on-failure -j "$(nproc)" "$@"
