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
# The installed program itself, as a user starts it: no simulated sensor,
# with the harness's private settings and data folders.
echo "--- run 1" >>"$APP_LOG"
HOME=$APP_HOME XDG_CONFIG_HOME=$APP_CONFIG XDG_DATA_HOME=$APP_DATA XDG_RUNTIME_DIR=$APP_RUNTIME \
    dt_spawn "$APP_LOG" "$KESTRIN_BIN"
APP_PID=$DT_LAST_PID
dt_log "$KESTRIN_BIN started, pid $APP_PID"
win=$(app_window)
exe=$(readlink "/proc/$APP_PID/exe" 2>/dev/null) || true
[[ "$exe" == "$KESTRIN_BIN" ]] || fail "the window's process runs '$exe', not $KESTRIN_BIN"
app_running || fail "$KESTRIN_BIN ended after mapping its window"
echo "ok: $KESTRIN_BIN mapped \"$APP_TITLE\" (window $win)"
