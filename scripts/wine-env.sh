#!/usr/bin/env bash
# A private Wine desktop for the Windows test programs: an Xvfb server on a
# free display with openbox, a 64-bit Wine prefix of its own, a persistent
# wineserver and Wine's desktop process. Everything lives in one folder.
#
#   scripts/wine-env.sh check               is Wine there? (exit 0, or 77 when
#                                           it is missing and CI is not "true")
#   scripts/wine-env.sh start DIR           start the desktop (creates DIR/pfx once)
#   scripts/wine-env.sh run DIR EXE [ARG...]  run a Windows program on it
#   scripts/wine-env.sh stop DIR            stop wineserver, openbox and Xvfb
# Sourced, it only defines its functions (we_env DIR sets a shell up to run
# Wine on a started desktop).
#
# Under CI=true a missing Wine is a failure, elsewhere a skip (exit 77).
set -euo pipefail

SCREEN=${KESTRIN_WINE_SCREEN:-1920x1080x24}
# Generous: the suite runs in parallel on small, busy machines.
TIMEOUT=${KESTRIN_WINE_TIMEOUT:-60}

we_log() { echo "[wine-env $(date +%T)] $*" >&2; }
we_fail() { echo "FAIL: $*" >&2; exit 1; }

# Wine is needed in full; the desktop tools come with the desktop tests.
we_check() {
    local missing=()
    for tool in wine wineserver Xvfb openbox wmctrl; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    [[ -x /usr/lib/wine/wine64 ]] || missing+=("wine64")
    ((${#missing[@]} == 0)) && return 0
    if [[ "${CI:-}" == true ]]; then
        we_fail "${missing[*]} not installed (CI: the Windows tests under Wine must run); 'scripts/deps.sh wine test' installs them"
    fi
    echo "SKIP: ${missing[*]} not installed, the Windows tests under Wine are skipped; 'scripts/deps.sh wine test' installs them" >&2
    exit 77
}

# The environment of every Wine call: the private prefix, 64-bit only, no
# debug output, no Mono or Gecko installer and no menu entries.
we_env() {
    local dir=$1
    unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
    export WINEPREFIX=$dir/pfx
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export HOME=$dir/home
    export XDG_RUNTIME_DIR=$dir/run
    if [[ -s $dir/display ]]; then
        DISPLAY=:$(cat "$dir/display")
        export DISPLAY
    fi
}

# Waits until the command succeeds; fails after TIMEOUT seconds.
we_wait_for() {
    local what=$1; shift
    local deadline=$((SECONDS + TIMEOUT))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || we_fail "timed out waiting for $what"
        sleep 0.1
    done
}

# Is this recorded process still the one we started?
we_ours() {
    local pid=$1 name=$2
    [[ -r /proc/$pid/cmdline ]] && tr '\0' ' ' </proc/"$pid"/cmdline | grep -q "$name"
}

we_kill() {
    local dir=$1 name=$2 file=$1/$2.pid pid
    [[ -s $file ]] || return 0
    pid=$(cat "$file")
    if we_ours "$pid" "$name"; then
        kill "$pid" 2>/dev/null || true
        local deadline=$((SECONDS + 10))
        while we_ours "$pid" "$name" && ((SECONDS < deadline)); do sleep 0.1; done
        we_ours "$pid" "$name" && kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$file"
}

we_stop() {
    local dir=$1
    we_env "$dir"
    if [[ -d $WINEPREFIX ]] && command -v wineserver >/dev/null; then
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
    fi
    we_kill "$dir" openbox
    we_kill "$dir" Xvfb
    rm -f "$dir/display"
}

we_start() {
    local dir=$1
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    # Whatever an earlier run left behind goes first.
    we_stop "$dir"
    mkdir -p "$dir/home" "$dir/run" "$dir/logs"
    chmod 700 "$dir/run"

    we_log "X server"
    rm -f "$dir/display"
    setsid Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp -noreset \
        3>"$dir/display" </dev/null >"$dir/logs/xvfb.log" 2>&1 &
    echo $! >"$dir/Xvfb.pid"
    we_wait_for "Xvfb to accept clients" test -s "$dir/display"
    we_env "$dir"

    we_log "window manager on $DISPLAY"
    # No key bindings: injected keys stay with the windows.
    mkdir -p "$dir/openbox"
    cat >"$dir/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
XML
    setsid openbox --sm-disable --config-file "$dir/openbox/rc.xml" \
        </dev/null >"$dir/logs/openbox.log" 2>&1 &
    echo $! >"$dir/openbox.pid"
    we_wait_for "openbox to manage the screen" wmctrl -m

    # The server runs before the prefix exists, so wineboot finds it and
    # nothing waits on an output pipe it inherited.
    mkdir -p "$WINEPREFIX"
    we_log "wineserver for $WINEPREFIX"
    wineserver -p </dev/null >>"$dir/logs/wineserver.log" 2>&1
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        we_log "creating the prefix"
        wineboot -i </dev/null >>"$dir/logs/wineboot.log" 2>&1 ||
            { cat "$dir/logs/wineboot.log" >&2; we_fail "wineboot -i"; }
    fi
    we_log "Wine desktop process"
    wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >>"$dir/logs/desktop.log" 2>&1 ||
        { cat "$dir/logs/desktop.log" >&2; we_fail "Wine's desktop process did not start"; }
    we_log "ready"
}

we_run() {
    local dir=$1 exe=$2; shift 2
    if [[ ! -f $exe ]]; then
        [[ "${CI:-}" == true ]] && we_fail "$exe was not built"
        echo "SKIP: $exe was not built (the Windows build was skipped or failed)" >&2
        exit 77
    fi
    [[ -s $dir/display ]] || we_fail "no Wine desktop in $dir (start it first)"
    we_env "$dir"
    exec wine "$exe" "$@" </dev/null
}

[[ "${BASH_SOURCE[0]}" == "$0" ]] || return 0
command=${1:-}
case "$command" in
    check) we_check ;;
    start) [[ $# -eq 2 ]] || { echo "usage: $0 start DIR" >&2; exit 2; }
           we_check; we_start "$2" ;;
    run)   [[ $# -ge 3 ]] || { echo "usage: $0 run DIR EXE [ARG...]" >&2; exit 2; }
           we_check; we_run "$2" "$3" "${@:4}" ;;
    stop)  [[ $# -eq 2 ]] || { echo "usage: $0 stop DIR" >&2; exit 2; }
           we_stop "$(cd "$2" 2>/dev/null && pwd || echo "$2")" ;;
    *)     echo "usage: $0 check | start DIR | run DIR EXE [ARG...] | stop DIR" >&2; exit 2 ;;
esac
