#!/usr/bin/env bash
# The X11 desktop calls' unit test (tests/platform/tst_x11desktop.cpp) on a
# real X server with openbox: without one its X cases only skip.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start
unit=$DT_BINARY_DIR/tests/platform_tst_x11desktop
[[ -x "$unit" ]] || fail "$unit is missing (build first)"
out=$DT_TMP/unit.log
XDG_RUNTIME_DIR=$APP_RUNTIME "$unit" >"$out" 2>&1 || {
    cp "$out" "$ARTIFACTS/$DT_NAME.log"
    grep -a -E '^(FAIL!|   Loc|Totals)' "$out" | head -n 20 >&2
    fail "the X11 desktop unit test failed on the X server (all in $ARTIFACTS/$DT_NAME.log)"
}
grep -a '^SKIP' "$out" && fail "an X11 case was skipped although the X server and openbox run"
dt_log "$(grep -a '^Totals' "$out")"
