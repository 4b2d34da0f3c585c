#!/usr/bin/env bash
# Cross-builds for Windows with the mingw-w64 toolchain, warnings as errors,
# so a change that breaks the Windows build is seen on Linux.
#
#   cross_build.sh tests SOURCE_DIR BUILD_DIR CMAKE [GENERATOR]
#       the Qt-free Windows sources and the Windows test programs
#       (tests/win32/project), linked, to run under Wine
#   cross_build.sh program SOURCE_DIR BUILD_DIR CMAKE QT_CMAKE_DIR QT_INCLUDE_DIRS MOC RCC QCUSTOMPLOT_HEADER HIDAPI_HEADERS
#       every object file of the program's Windows build (the top-level
#       project configured for Windows), compiled against the host's Qt 5,
#       QCustomPlot and hidapi headers (tests/win32/headers-only), with the
#       host's moc and rcc; nothing is linked, as there is no Qt for Windows
#       to link with
#
# Exits 77 (skipped) when the cross compiler is not installed, unless CI=true.
set -euo pipefail
what=$1
src=$2
build=$3
cmake=${4:-cmake}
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

toolchain=(-DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" -DKESTRIN_MINGW_PREFIX="$prefix")

if [[ "$what" == tests ]]; then
    generator=${5:-}
    args=(-S "$src/tests/win32/project" -B "$build" "${toolchain[@]}")
    [[ -n "$generator" && ! -f "$build/CMakeCache.txt" ]] && args+=(-G "$generator")
    "$cmake" "${args[@]}"
    "$cmake" --build "$build"
    exit 0
fi

[[ "$what" == program ]] || { echo "cross_build.sh: unknown build '$what'" >&2; exit 2; }
qt_cmake=$5 qt_includes=$6 moc=$7 rcc=$8 qcustomplot=$9 hidapi=${10}
# The host's Qt include folders: the top one (QtCore/ ... below it) and the
# mkspec folder, whose parent holds the Windows mkspec too.
qt_headers= mkspecs=
IFS=';' read -r -a dirs <<<"$qt_includes"
for dir in "${dirs[@]}"; do
    [[ -d "$dir/QtCore" ]] && qt_headers=$dir
    [[ "$dir" == */mkspecs/* ]] && mkspecs=$(dirname "$dir")
done
if [[ -z "$qt_headers" || ! -d "$mkspecs/win32-g++" ]]; then
    echo "FAIL: the host's Qt headers or its win32-g++ mkspec not found in: $qt_includes"
    exit 1
fi
standins=$src/tests/win32/headers-only
"$cmake" -S "$src" -B "$build" -G Ninja "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-Werror \
    -DQt5_DIR="$standins" -DQCustomPlot_DIR="$standins" -Dhidapi_DIR="$standins" \
    -DKESTRIN_QT_CMAKE_DIR="$qt_cmake" -DKESTRIN_QT_HEADERS="$qt_headers" -DKESTRIN_QT_MKSPECS="$mkspecs" \
    -DKESTRIN_QT_MOC="$moc" -DKESTRIN_QT_RCC="$rcc" \
    -DKESTRIN_QCUSTOMPLOT_HEADER="$qcustomplot" -DKESTRIN_HIDAPI_HEADERS="$hidapi"

# Every object of the Windows build (moc's and rcc's output included).
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\([^:]*\.obj\): .*/\1/p' | sort)
# None of the program's sources may be missing from it: every .cpp of the
# program's folders but the other systems' layers (platform/x11) and the
# tests' fake platform.
compiled=$(printf '%s\n' "${objects[@]}" | sed 's|CMakeFiles/[^/]*\.dir/||; s|^[^/]*/__/||')
missing=0
while IFS= read -r source; do
    if ! grep -qxF "$source.obj" <<<"$compiled"; then
        echo "FAIL: $source is not compiled in the Windows build"
        missing=1
    fi
done < <(cd "$src" && find app base sensor detect alerts panel platform -name '*.cpp' \
             -not -path 'platform/x11/*' -not -path 'platform/fake/*' | sort)
[[ $missing == 0 ]] || exit 1
echo "Compiling ${#objects[@]} objects for Windows"
ninja -C "$build" -j "${KESTRIN_WINDOWS_COMPILE_JOBS:-2}" "${objects[@]}"

# Nothing is linked, but every symbol the objects need must be defined by
# them unless it is Qt's, QCustomPlot's, hidapi's, Windows' or the C and C++
# runtimes': a function or class of the program's own headers that no
# Windows object defines would leave the program unlinkable.
cd "$build"
nm=$prefix-nm
defined=$("$nm" -C --defined-only "${objects[@]}" | awk 'NF >= 3 && $2 ~ /[TDBRVW]/ { $1 = ""; $2 = ""; print substr($0, 3) }' | sort -u)
needed=$("$nm" -C --undefined-only "${objects[@]}" | awk '$1 == "U" { $1 = ""; print substr($0, 2) }' | sort -u)
headers=$(cd "$src" && find app base sensor detect alerts panel platform -name '*.h' -not -path 'platform/x11/*' \
              -not -path 'platform/fake/*' -exec cat {} +)
unlinked=0
while IFS= read -r symbol; do
    name=${symbol%%(*}
    name=${name#vtable for }
    name=${name#typeinfo for }
    if [[ "$name" == *::* ]]; then
        owner=${name%%::*}
        # A class the program defines (not one it only declares).
        grep -qE "^(class|struct) $owner\\b[^;]*$" <<<"$headers" || continue
    else
        grep -qE "\\b$name\\(" <<<"$headers" || continue
    fi
    echo "FAIL: the Windows build defines no $symbol"
    unlinked=1
done < <(comm -23 <(echo "$needed") <(echo "$defined") | grep -E '^[A-Za-z_][A-Za-z0-9_:]*(\(|$)|^(vtable|typeinfo) for ')
[[ $unlinked == 0 ]] || exit 1
echo "The Windows objects compile, and need nothing of the program's own that they lack"
