#!/usr/bin/env bash
# Cross-builds the Qt-free Windows sources and the Windows test programs
# (tests/win32/project) with the mingw-w64 toolchain, warnings as errors,
# so a change that breaks the Windows build is seen on Linux.
# Usage: cross_build.sh SOURCE_DIR BUILD_DIR [CMAKE [GENERATOR]]
# Exits 77 (skipped) when the cross compiler is not installed, unless CI=true.
set -euo pipefail
src=$1
build=$2
cmake=${3:-cmake}
generator=${4:-}
prefix=${KESTRIN_MINGW_PREFIX:-x86_64-w64-mingw32}
cxx=$prefix-g++

if ! command -v "$cxx" >/dev/null 2>&1; then
    if [[ "${CI:-}" == true ]]; then
        echo "FAIL: $cxx not found (CI: the Windows build must run); scripts/deps.sh windows installs it"
        exit 1
    fi
    echo "SKIP: $cxx not found, the Windows build and the tests under Wine are skipped (scripts/deps.sh windows installs it)"
    exit 77
fi

args=(-S "$src/tests/win32/project" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake"
      -DKESTRIN_MINGW_PREFIX="$prefix")
[[ -n "$generator" && ! -f "$build/CMakeCache.txt" ]] && args+=(-G "$generator")
"$cmake" "${args[@]}"
"$cmake" --build "$build"
