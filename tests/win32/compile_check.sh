#!/usr/bin/env bash
# Builds the Qt-free Windows sources with the mingw-w64 cross compiler,
# warnings as errors, and links them into a small program, so a change
# that breaks the Windows build is seen on Linux.
# Usage: compile_check.sh SOURCE_DIR WORK_DIR
# Exits 77 (skipped) when the cross compiler is not installed.
set -euo pipefail
src=$1
work=$2
cxx=${KESTRIN_MINGW_CXX:-x86_64-w64-mingw32-g++}

if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "SKIP: $cxx not found (scripts/deps.sh windows installs it)"
    exit 77
fi

rm -rf "$work"
mkdir -p "$work"
objects=()
for source in "$src"/platform/win32/*.cpp "$src"/platform/devicemessage.cpp; do
    object="$work/$(basename "$source" .cpp).o"
    echo "compile $(basename "$source")"
    "$cxx" -std=c++17 -Wall -Wextra -Werror -I"$src" -c "$source" -o "$object"
    objects+=("$object")
done

# Every object is linked in whole, so each Win32 call must resolve.
cat > "$work/main.cpp" <<'CPP'
#include "platform/win32/win32platform.h"
int main() { return &win32Platform() ? 0 : 1; }
CPP
"$cxx" -std=c++17 -Wall -Wextra -Werror -I"$src" -c "$work/main.cpp" -o "$work/main.o"
"$cxx" -static -o "$work/win32check.exe" "$work/main.o" "${objects[@]}" -luser32 -lpsapi
echo "linked win32check.exe"
