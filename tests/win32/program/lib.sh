# shellcheck shell=bash
# Harness of the tests of the Windows program under Wine, sourced by each
# tests/win32/program/test_*.sh. They run one at a time on the Wine desktop
# of the Win32 tests (scripts/wine-env.sh, started by win32_wine_start) and
# drive the program from outside with the X tools, as a person would: the
# windows Wine shows for it, clicks, the registry, the sound it plays.
#
#   source "$(dirname "$0")/lib.sh" BUILD_DIR
#   program_copy [--sim SCRIPT]      a copy of the program folder for this test
#   app_start [VAR=value...]         starts it (Wine environment names)
#   win=$(panel_window)
#
# The program comes from BUILD_DIR/windows (scripts/windows-build.sh).
set -eu -o pipefail

WT_NAME=$(basename "${0%.sh}")
WT_BUILD=$(cd "${1:?give the build folder}" && pwd)
WT_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
WT_WINE=$WT_BUILD/tests/win32/wine
WT_WINDOWS=$WT_BUILD/windows
ARTIFACTS=$WT_BUILD/artifacts
# Generous: the suite runs in parallel on small, busy machines, and Wine
# starts a program in several seconds there.
WT_TIMEOUT=${KESTRIN_WINE_TIMEOUT:-60}
PANEL_TITLE="Talvo Kestrin Control Panel"
SETTINGS_KEY='HKCU\Software\Talvo\Kestrin Application'

# shellcheck source=../../../scripts/wine-env.sh
source "$WT_SOURCE/scripts/wine-env.sh"
we_check
if [[ ! -f $WT_WINDOWS/kestrin-control/kestrin-control.exe ]]; then
    [[ "${CI:-}" == true ]] && { echo "FAIL: the Windows program was not built (scripts/windows-build.sh)" >&2; exit 1; }
    echo "SKIP: the Windows program was not built (scripts/windows-build.sh $WT_WINDOWS)" >&2
    exit 77
fi
[[ -s $WT_WINE/display ]] || { echo "FAIL: no Wine desktop in $WT_WINE (win32_wine_start)" >&2; exit 1; }
we_env "$WT_WINE"
# A copy an earlier test left running ends first.
wine taskkill /IM kestrin-control.exe >/dev/null 2>&1 || true
WT_TMP=$WT_WINE/tests/$WT_NAME
rm -rf "$WT_TMP"
mkdir -p "$WT_TMP" "$ARTIFACTS"
APP_PID=
APP_LOG=$WT_TMP/app.log

wt_log() { echo "[$WT_NAME $(date +%T)] $*" >&2; }

fail() {
    echo "FAIL: $*" >&2
    if [[ -s $APP_LOG ]]; then
        echo "--- the program's log (last 30 lines):" >&2
        tail -n 30 "$APP_LOG" >&2
    fi
    screenshot "failure" || true
    exit 1
}

# Every program of this test ends with it, whatever the exit.
wt_cleanup() {
    local status=$?
    app_kill
    stage_stop
    sound_off
    exit "$status"
}
trap wt_cleanup EXIT

# wait_for SECONDS WHAT COMMAND...: polls until the command succeeds.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "timed out after ${seconds} s waiting for $what"
        sleep 0.2
    done
}

# A Windows path of a file here (Wine's Z: drive is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# program_copy [--sim SCRIPT]: the program folder, copied for this test, with
# the simulated sensor in hidapi's place when a script is given.
program_copy() {
    APP_DIR=$WT_TMP/program
    rm -rf "$APP_DIR"
    cp -rL "$WT_WINDOWS/kestrin-control" "$APP_DIR"
    if [[ "${1:-}" == --sim ]]; then
        cp "$WT_WINDOWS/simsensor/libhidapi.dll" "$APP_DIR/libhidapi.dll"
        SIM_SCRIPT=$2
    fi
}

# sim_script FILE "SECONDS quiet|VALUE"...: a sensor script of quiet
# readings and steady values, 100 a second.
sim_script() {
    local file=$1 row seconds what
    shift
    : >"$file"
    for row in "$@"; do
        read -r seconds what <<<"$row"
        awk -v n=$((seconds * 100)) -v what="$what" 'BEGIN {
            srand(7)
            for (i = 0; i < n; i++)
                print (what == "quiet") ? 508 + int(rand() * 7) : what
        }' >>"$file"
    done
}

# settings_clear, settings_seed NAME=TYPE:VALUE...: the program's registry key.
settings_clear() { wine reg delete 'HKCU\Software\Talvo' /f >/dev/null 2>&1 || true; }
settings_seed() {
    local entry name type value
    for entry in "$@"; do
        name=${entry%%=*} type=${entry#*=}
        value=${type#*:} type=${type%%:*}
        wine reg add "$SETTINGS_KEY" /v "$name" /t "$type" /d "$value" /f >/dev/null 2>&1 ||
            fail "reg add $name"
    done
}
# settings_store [NAME=VALUE...]: all twelve values stored as the program
# stores them, the defaults but for those given.
settings_store() {
    declare -A value=([alertEnabled]=true [soundEnabled]=false [popupEnabled]=true [windowSwitchEnabled]=false
                      [userPopupLocation]=1 [popupOpacity]=60 [popupSize]=20 [userPopupImage]=0
                      [kestrinSensitivity]=25 [kestrinTrigLevel]=50 [alertHoldWindow]=10 [popupDisplayTime]=3)
    local entry name entries=()
    for entry in "$@"; do value[${entry%%=*}]=${entry#*=}; done
    for name in "${!value[@]}"; do
        case ${value[$name]} in
            true | false) entries+=("$name=REG_SZ:${value[$name]}") ;;
            *) entries+=("$name=REG_DWORD:${value[$name]}") ;;
        esac
    done
    settings_seed "${entries[@]}"
}
# settings_dump: "name type value" lines, sorted; DWORDs in decimal.
settings_dump() {
    local name type value
    wine reg query "$SETTINGS_KEY" 2>/dev/null | tr -d '\r' |
        while read -r name type value; do
            [[ $type == REG_* ]] || continue
            [[ $type == REG_DWORD ]] && value=$((value))
            echo "$name $type $value"
        done | sort
}

# app_start [VAR=value...]: starts the copy's kestrin-control.exe with Qt's
# messages on its standard error (Wine passes WINEQT_* on as QT_*).
app_start() {
    local env=(WINEQT_FORCE_STDERR_LOGGING=1 "KESTRIN_HOOK_LOG=$(winpath "$HOOK_LOG")"
               "WINEQT_LOGGING_RULES=kestrin.*.debug=true;kestrin.sensor.read.debug=false"
               "$@")
    [[ -n "${SIM_SCRIPT:-}" ]] && env+=("KESTRIN_SIM_SCRIPT=$(winpath "$SIM_SCRIPT")")
    : >"$APP_LOG"
    (cd "$WT_TMP" && exec env "${env[@]}" wine "$APP_DIR/kestrin-control.exe" </dev/null >>"$APP_LOG" 2>&1) &
    APP_PID=$!
    wt_log "started kestrin-control.exe (pid $APP_PID)"
}
app_running() { [[ -n "$APP_PID" ]] && kill -0 "$APP_PID" 2>/dev/null; }
app_wait_exit() {
    local deadline=$((SECONDS + WT_TIMEOUT))
    while app_running; do
        ((SECONDS < deadline)) || fail "the program did not end within $WT_TIMEOUT s"
        sleep 0.2
    done
    APP_STATUS=0
    wait "$APP_PID" || APP_STATUS=$?
    APP_PID=
}
# app_kill: ends the program as Windows' taskkill does, with WM_CLOSE to
# its windows, so that it lets go of its single-instance lock (a copy
# killed outright leaves the lock with its process id, which Wine soon
# gives to the next process); killed only if it does not end by then.
app_kill() {
    if app_running; then
        wine taskkill /IM kestrin-control.exe >/dev/null 2>&1 || true
        local deadline=$((SECONDS + 15))
        while app_running && ((SECONDS < deadline)); do sleep 0.2; done
        app_running && kill "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null || true
    fi
    APP_PID=
}
# log_has TEXT: has the program logged a line containing TEXT?
log_has() { grep -qF -- "$1" "$APP_LOG"; }

# --- Windows on the X display ------------------------------------------------
# Wine's X windows of the program's top-level windows carry its module name.
app_windows() { xdotool search --onlyvisible --classname '^kestrin-control\.exe$' 2>/dev/null; }
panel_window() { xdotool search --onlyvisible --name "^$PANEL_TITLE\$" 2>/dev/null | head -n 1; }
# geometry WID: "x y width height" of the window on the screen.
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
is_unmapped() { ! is_viewable "$1"; }
prop() { xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= //p'; }
# The work area Wine gives Windows programs: the root window's _NET_WORKAREA
# or, without one, the whole screen.
workarea() {
    local area
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^[^=]*= //p' | cut -d, -f1-4 | tr -d ,)
    [[ -n "$area" ]] || area="0 0 $(xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }')"
    echo "$area"
}
# The popup: the program's visible window that Wine maps without the
# window manager (a borderless topmost tool window), at least 100 x 100 (a
# tooltip is smaller).
popup_window() {
    local w width height
    for w in $(app_windows); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        read -r _ _ width height < <(geometry "$w")
        ((width >= 100 && height >= 100)) && { echo "$w"; return 0; }
    done
    return 1
}

click_at() {
    xdotool mousemove --sync "$1" "$2"
    sleep 0.1
    xdotool click "${3:-1}"
}
# click_in WID X Y [BUTTON]: a click at a point inside the window.
click_in() {
    local x y w h
    read -r x y w h < <(geometry "$1")
    click_at $((x + $2)) $((y + $3)) "${4:-1}"
}
# The bottom row of the panel: OK, Cancel and End Program in three equal
# columns, their centres 21 pixels above the bottom edge.
click_bottom_button() {
    local x y w h col
    case $2 in
        ok) col=1 ;; cancel) col=3 ;; end) col=5 ;;
        *) echo "click_bottom_button: unknown button $2" >&2; exit 2 ;;
    esac
    read -r x y w h < <(geometry "$1")
    click_at $((x + w * col / 6)) $((y + h - 21))
}
# "Test Indicator" on the "Settings" page (page at 12, 36; button 10, 290, 171 x 31).
click_test_indicator() { click_in "$1" $((12 + 95)) $((36 + 305)); }

# screenshot NAME [WID]: the screen (or one window) to artifacts/wine-NAME.png.
screenshot() {
    local out=$ARTIFACTS/wine-$WT_NAME-$1.png
    if [[ -n "${2:-}" ]]; then
        import -window "$2" "$out" 2>/dev/null || return 1
    else
        import -window root "$out" 2>/dev/null || return 1
    fi
    wt_log "screenshot $out"
}

# --- Sound --------------------------------------------------------------------
# sound_capture FILE: the next program's ALSA output goes to FILE (raw, as
# played) through ALSA's file plugin, with no sound card needed.
sound_capture() {
    cat >"$HOME/.asoundrc" <<EOF
pcm.!default {
    type file
    slave.pcm "null"
    file "$1"
    format "raw"
}
EOF
}
sound_off() { rm -f "$HOME/.asoundrc"; }
# Has the window manager activated the window (it takes input)?
is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$(($1))" ]]; }
# panel_ready: waits for the panel, shown and activated, and prints it.
panel_ready() {
    wait_for "$WT_TIMEOUT" "the panel window \"$PANEL_TITLE\"" panel_window
    local win
    win=$(panel_window)
    wait_for "$WT_TIMEOUT" "the panel to be activated" is_active "$win"
    echo "$win"
}

# --- Helpers of tests/win32/project -------------------------------------------------
WT_PROJECT=$WT_BUILD/tests/win32/project
# stage_start KIND [ARG...]: win32_stage.exe's window in front (see its
# source); waits until it is.
stage_start() {
    local kind=$1 ready=$WT_TMP/stage-$1.ready
    shift
    rm -f "$ready"
    wine "$WT_PROJECT/win32_stage.exe" "$kind" "$(winpath "$ready")" "$@" </dev/null >>"$WT_TMP/stage.log" 2>&1 &
    STAGE_PID=$!
    wait_for "$WT_TIMEOUT" "the $kind stage window in front" test -s "$ready"
}
stage_stop() {
    if [[ -n "${STAGE_PID:-}" ]] && kill -0 "$STAGE_PID" 2>/dev/null; then
        kill "$STAGE_PID" 2>/dev/null || true
        wait "$STAGE_PID" 2>/dev/null || true
    fi
    STAGE_PID=
}
# hook_library_in DIR: the recording stand-in of the overlay hook library
# (tests/hooklib) in DIR; its calls go to $HOOK_LOG.
HOOK_LOG=$WT_TMP/hook.log
hook_library_in() { cp "$WT_PROJECT/CaptureDllWrapper.dll" "$1/"; }
# hook_called LINE: has the stand-in written this line (Windows line ends)?
hook_called() { [[ -f $HOOK_LOG ]] && tr -d '\r' <"$HOOK_LOG" | grep -qxF -- "$1"; }

# --- The tray -------------------------------------------------------------------------
# Wine keeps the tray icons in its "Wine System Tray" window when no tray host
# runs on the X display; the program's is the first (leftmost) there.
tray_window() { xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -n 1; }
click_tray_icon() {
    local tray x y w h
    wait_for "$WT_TIMEOUT" "Wine's tray window" tray_window
    tray=$(tray_window)
    read -r x y w h < <(geometry "$tray")
    click_at $((x + h / 2)) $((y + h / 2)) "$1"
}
# The tray menu: a window of the program's that Wine maps without the
# window manager, as the popup, but while no alert is up.
menu_window() { popup_window; }
not() { ! "$@"; }
