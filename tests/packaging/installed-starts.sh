#!/usr/bin/env bash
# The installed program (/usr/bin/kestrin-control) starts on a desktop of
# its own (Xvfb, openbox, tray host) and maps its panel window.
# Usage: installed-starts.sh BUILD_DIR [PROGRAM]
#   (the build folder only gives the harness its artifacts folder)
# shellcheck source=../desktop/lib/desktop-env.sh
source "$(dirname "$0")/../desktop/lib/desktop-env.sh" "$1"

KESTRIN_BIN=${2:-/usr/bin/kestrin-control}
[[ -x "$KESTRIN_BIN" ]] || fail "no installed program at $KESTRIN_BIN"

desktop_start
app_start
win=$(app_window)
exe=$(readlink "/proc/$APP_PID/exe" 2>/dev/null) || true
[[ "$exe" == "$KESTRIN_BIN" ]] || fail "the window's process runs '$exe', not $KESTRIN_BIN"
app_running || fail "$KESTRIN_BIN ended after mapping its window"
echo "ok: $KESTRIN_BIN mapped \"$APP_TITLE\" (window $win)"
