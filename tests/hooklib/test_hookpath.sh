#!/usr/bin/env bash
# Where the shipped program finds the overlay hook library: only in its own
# library folder, never in the current folder, whatever LD_LIBRARY_PATH
# holds. STAGED is the folder of a copy of the program laid out as
# installed, with the test library in its library folder (see
# CMakeLists.txt). The test library leaves a mark when it is loaded, so
# even a load that finds no function is seen.
#   test_hookpath.sh BUILD_DIR STAGED TEST_LIBRARY
set -eu -o pipefail
build=$1 staged=$2 library=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-hookpath.XXXXXX")
pid=
trap '[[ -z $pid ]] || kill -KILL "$pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; [[ ! -s $tmp/log ]] || sed 's/^/    /' "$tmp/log" >&2; exit 1; }

# The current folder of the runs, with the library in it.
here=$tmp/here
mkdir -p "$here"
cp "$library" "$here/"
asan=$(ldd "$build/kestrin-control" | awk '/libasan\.so/ && !found { print $3; found = 1 }')

# run PROGRAM LD_LIBRARY_PATH: starts the program until it has said whether
# the library loaded; prints that line.
run() {
    local program=$1 path=$2 home=$tmp/home i
    rm -rf "$home" "$tmp/mark" "$tmp/log"
    mkdir -p "$home/config" "$home/data" "$home/run"
    chmod 700 "$home/run"
    (cd "$here" && exec env QT_QPA_PLATFORM=offscreen HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" KESTRIN_SIM_ABSENT=1 \
        KESTRIN_HOOK_MARK="$tmp/mark" LD_LIBRARY_PATH="$path" \
        LD_PRELOAD="${asan:+$asan:}$build/libkestrin-simsensor.so" \
        "$program" --verbose >"$tmp/log" 2>&1) &
    pid=$!
    for ((i = 0; i < 600; i++)); do
        grep -q '^InDllUnhookFromProcess:' "$tmp/log" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    grep -m 1 '^HookLib?' "$tmp/log" || fail "$program said nothing about the hook library"
}

[[ $(run "$staged/kestrin-control" "") == "HookLib?  true" ]] ||
    fail "the program in $staged should load the library from its own library folder"
[[ -s $tmp/mark ]] || fail "the library in the program's own folder left no mark"

#   LD_LIBRARY_PATH
paths=(":" "::" ":/opt/x" "/opt/x:" "." "")
for path in "${paths[@]}"; do
    [[ $(run "$build/kestrin-control" "$path") == "HookLib?  false" ]] ||
        fail "with LD_LIBRARY_PATH='$path' the library in the current folder was loaded"
    [[ ! -e $tmp/mark ]] || fail "with LD_LIBRARY_PATH='$path' the library's constructor ran"
done
echo "hook library path checks passed"
