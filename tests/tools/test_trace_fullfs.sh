#!/usr/bin/env bash
# kestrin-trace onto a file system that is full: record and replay stop at
# the first failed write, plot finds its picture not written, each says so
# and ends with code 1. The file system is a
# tmpfs of a few pages in a mount namespace of this test (as root, or as a
# user where user namespaces are allowed); without one the test is skipped.
#   test_trace_fullfs.sh TRACE_BINARY SIMSENSOR_LIBRARY
set -euo pipefail
trace=$1
simsensor=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! unshare -rm true 2>/dev/null; then
    echo "SKIP: no mount namespace here (unshare -rm failed), so no tmpfs to fill"
    exit 77
fi

echo 511 > "$work/quiet.txt"
for _ in $(seq 2000); do echo 511; echo 800; done > "$work/long.txt"
mkdir "$work/full"

# Runs the rest in a namespace of its own, where the tmpfs is mounted and
# filled to the last page.
export TRACE=$trace SIMSENSOR=$simsensor WORK=$work
unshare -rm bash -euo pipefail -c '
    mount -t tmpfs -o size=16k kestrin-full "$WORK/full"
    dd if=/dev/zero of="$WORK/full/filler" bs=4k 2>/dev/null || true
    failures=0
    check() {   # name expected-message command...
        local name=$1 expected=$2
        shift 2
        set +e
        "$@" 2>"$WORK/err"
        local code=$?
        set -e
        local last
        last=$(tail -n 1 "$WORK/err")
        if [[ $code -eq 1 && $last == "$expected"* ]]; then
            echo "PASS: $name: $last"
        else
            echo "FAIL: $name: code $code, standard error:"
            cat "$WORK/err"
            failures=$((failures + 1))
        fi
    }
    record() {
        LD_PRELOAD=$SIMSENSOR ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
            KESTRIN_SIM_SCRIPT=$WORK/quiet.txt timeout 120 "$TRACE" record --seconds 3600 --out "$WORK/full/room.txt"
    }
    replay() {
        timeout 120 "$TRACE" replay "$WORK/long.txt" > "$WORK/full/room.csv"
    }
    plot() {   # the picture onto the full tmpfs
        QT_QPA_PLATFORM=offscreen timeout 120 "$TRACE" plot --out "$WORK/full/$1" "$WORK/long.txt"
    }
    for picture in room.png room.svg; do
        check "plot $picture onto a full tmpfs" \
            "kestrin-trace: cannot write '\''$WORK/full/$picture'\'': No space left on device" plot "$picture"
    done
    check "record onto a full tmpfs" \
        "kestrin-trace: writing '\''$WORK/full/room.txt'\'' failed: No space left on device; recording stopped" record
    check "replay onto a full tmpfs" \
        "kestrin-trace: writing standard output failed: No space left on device; replay stopped at tick" replay
    exit $((failures > 0))
'
