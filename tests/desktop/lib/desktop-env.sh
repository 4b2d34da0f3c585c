# shellcheck shell=bash
# Desktop test harness for Kestrin Control, sourced by every tests/desktop/test_*.sh.
#
# Each test gets a desktop of its own: an Xvfb server on a free display
# (1920 x 1080), then by KESTRIN_DESKTOP (or desktop_start --desktop=NAME):
#   openbox  (the default) openbox with a private configuration and trayer
#            as the XEmbed tray host (its strut leaves a 1920 x 1040 work
#            area); no session bus
#   xfce     Xfce 4.18: xfsettingsd, xfwm4, xfce4-panel with its
#            StatusNotifierItem tray, xfce4-notifyd; a session bus
#   plasma   KDE Plasma 5.27 on X11: kwin_x11, kactivitymanagerd, kded5,
#            plasmashell; a session bus and a private system bus
#   mate     MATE 1.26: mate-settings-daemon, marco, mate-panel with its
#            StatusNotifierItem tray; its notification server started on
#            demand by the session bus
#   cinnamon Cinnamon 5.6: cinnamon (window manager, panel and notification
#            server) with xapp-sn-watcher for StatusNotifierItems; a session
#            bus and a private system bus
#   lxqt     LXQt 1.2: openbox, lxqt-panel with its status notifier,
#            lxqt-notificationd; a session bus
# (x11-desktops.sh; the D-Bus parts in session-bus.sh) and, on request, a
# PulseAudio server with a null sink. The app runs with private settings and
# data folders, on the desktop's session bus if it has one. Everything
# started here is killed on exit, whatever the reason for the exit.
#
# Usage in a test script:
#   source "$(dirname "$0")/lib/desktop-env.sh" "$@"
#   desktop_start [--desktop=NAME] [--free-keyboard] [--sound]
#   app_start [VAR=value...]
#   win=$(app_window)
#
# The build folder comes from the first argument or from KESTRIN_BINARY_DIR.

# No "cmd | grep -q" here: with pipefail, grep's early exit can fail the
# pipeline through SIGPIPE.
set -eu -o pipefail

DT_NAME=$(basename "${0%.sh}")
DT_BINARY_DIR=${1:-${KESTRIN_BINARY_DIR:-}}
if [[ -z "$DT_BINARY_DIR" ]]; then
    echo "$DT_NAME: give the build folder as the first argument or in KESTRIN_BINARY_DIR" >&2
    exit 2
fi
DT_BINARY_DIR=$(cd "$DT_BINARY_DIR" && pwd)
DT_SOURCE_DIR=${KESTRIN_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)}
KESTRIN_BIN=$DT_BINARY_DIR/kestrin-control
ARTIFACTS=$DT_BINARY_DIR/artifacts
APP_TITLE="Talvo Kestrin Control Panel"
SCREEN_W=1920
SCREEN_H=1080
WORKAREA="0, 0, 1920, 1040"
# Generous: the suite runs in parallel on small, busy machines.
DT_TIMEOUT=${KESTRIN_DESKTOP_TIMEOUT:-30}

dt_log() { echo "[$DT_NAME $(date +%T)] $*" >&2; }

# shellcheck source=x11-desktops.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11-desktops.sh"

# The desktop to run on: openbox (with trayer, no session bus), xfce,
# plasma (X11), mate, cinnamon or lxqt. desktop_start --desktop=NAME
# overrides it.
DT_DESKTOP=${KESTRIN_DESKTOP:-openbox}
dt_profile_tools "$DT_DESKTOP" >/dev/null || exit 2

dt_missing=()
for tool in $(dt_profile_tools "$DT_DESKTOP"); do
    command -v "$tool" >/dev/null || dt_missing+=("$tool")
done
if ((${#dt_missing[@]})); then
    echo "SKIP: ${dt_missing[*]} not installed; 'scripts/deps.sh test' installs the desktop test tools" >&2
    exit 77
fi
for tool in xdotool xprop xwininfo wmctrl import convert python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing; 'scripts/deps.sh test' installs it" >&2; exit 1; }
done
for f in "$KESTRIN_BIN" "$DT_BINARY_DIR/libkestrin-simsensor.so"; do
    [[ -e "$f" ]] || { echo "FAIL: $f is missing (build first)" >&2; exit 1; }
done

mkdir -p "$ARTIFACTS"
DT_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-desktop.XXXXXX")
DT_GROUPS=$DT_TMP/groups   # process groups to kill, one a line
DT_PIDS=$DT_TMP/pids       # single daemons outside our groups
DT_OWN_PGID=$(ps -o pgid= -p $$ | tr -d ' ')
: >"$DT_GROUPS"
: >"$DT_PIDS"
# shellcheck source=session-bus.sh
source "$(dirname "${BASH_SOURCE[0]}")/session-bus.sh"
APP_PID=
APP_STATUS=
APP_LOG=$DT_TMP/app.log
APP_RUNS=0
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER QT_QPA_PLATFORM

# The app's own folders; tests may put a settings file in place before start.
APP_HOME=$DT_TMP/app
APP_CONFIG=$APP_HOME/config
APP_DATA=$APP_HOME/data
APP_RUNTIME=$APP_HOME/run
APP_STATE=$APP_HOME/state
mkdir -p "$APP_CONFIG" "$APP_DATA" "$APP_RUNTIME" "$APP_STATE"
chmod 700 "$APP_RUNTIME"
APP_SETTINGS_FILE="$APP_CONFIG/Talvo/Kestrin Application.conf"

# Is a process gone (or a zombie waiting to be reaped)?
dt_gone() {
    local state
    state=$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) || return 0
    [[ -z "$state" || "$state" == Z ]]
}

dt_group_gone() {
    local pgid=$1 pid
    for pid in $(pgrep -g "$pgid" 2>/dev/null); do
        dt_gone "$pid" || return 1
    done
    return 0
}

dt_kill_all() {
    local pgid pid i
    # Newest first: the app before the tray host, the X server last.
    for pgid in $(tac "$DT_GROUPS" 2>/dev/null); do
        [[ $pgid != "${DT_OWN_PGID:-}" ]] || continue
        kill -TERM -- "-$pgid" 2>/dev/null || true
        for ((i = 0; i < 50; i++)); do
            dt_group_gone "$pgid" && break
            sleep 0.1
        done
        kill -KILL -- "-$pgid" 2>/dev/null || true
    done
    while read -r pid; do
        kill -TERM "$pid" 2>/dev/null || true
        for ((i = 0; i < 50; i++)); do
            dt_gone "$pid" && break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    done <"$DT_PIDS"
    : >"$DT_GROUPS"
    : >"$DT_PIDS"
}

dt_cleanup() {
    local rc=$?
    trap - EXIT INT TERM HUP ERR
    # A reader of our output that has gone away must not stop the clean-up.
    trap '' PIPE
    if [[ -n "${DT_PULSE_DIR:-}" ]]; then
        XDG_RUNTIME_DIR=$DT_PULSE_DIR/run HOME=$DT_PULSE_DIR/home pulseaudio --kill 2>/dev/null || true
    fi
    dt_kill_all
    [[ -z "${DT_WATCHDOG:-}" ]] || kill -KILL "$DT_WATCHDOG" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$DT_TMP"
    exit "$rc"
}
trap dt_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Should this shell be killed outright (a test timeout, a kill of its
# process group or tree), the watchdog still takes down what it started. It
# runs detached: its own session, its parent gone, so no kill aimed at the
# test reaches it.
dt_watchdog() {
    trap '' INT HUP PIPE TERM
    echo "$BASHPID" >"$DT_TMP/watchdog.pid"
    while [[ -e /proc/$1 ]] && ! dt_gone "$1"; do sleep 1; done
    dt_kill_all
    rm -rf "$DT_TMP"
}
dt_start_watchdog() {
    export -f dt_watchdog dt_gone dt_group_gone dt_kill_all
    export DT_TMP DT_GROUPS DT_PIDS DT_OWN_PGID
    # shellcheck disable=SC2016 # $1 is for the inner shell
    (setsid bash -c 'dt_watchdog "$1"' watchdog $$ </dev/null >/dev/null 2>&1 &)
    local i
    for ((i = 0; i < 100; i++)); do
        [[ -s "$DT_TMP/watchdog.pid" ]] && break
        sleep 0.05
    done
    DT_WATCHDOG=$(cat "$DT_TMP/watchdog.pid" 2>/dev/null) || DT_WATCHDOG=
}
dt_start_watchdog

# Starts a command in a process group of its own and records the group.
# Sets DT_LAST_PID.
# Until setsid has run, the child is still in our own group (and CTest's):
# that group must never go on the kill list, so wait for the new one.
dt_spawn() {
    local log=$1
    shift
    setsid "$@" </dev/null >>"$log" 2>&1 &
    DT_LAST_PID=$!
    local pgid i
    for ((i = 0; i < 200; i++)); do
        pgid=$(ps -o pgid= -p "$DT_LAST_PID" 2>/dev/null | tr -d ' ') || pgid=
        [[ -n $pgid && $pgid != "$DT_OWN_PGID" ]] && break
        [[ -n $pgid ]] || break
        sleep 0.01
    done
    [[ -n $pgid && $pgid != "$DT_OWN_PGID" ]] || pgid=$DT_LAST_PID
    echo "$pgid" >>"$DT_GROUPS"
}

# Prints a failure naming what was expected, keeps the evidence in the
# artifacts folder and ends the test.
fail() {
    trap - ERR
    : >"$DT_TMP/failed"
    echo "FAIL: $*" >&2
    local i=1 where=
    [[ ${FUNCNAME[1]:-} != dt_errexit ]] || i=2
    for (( ; i < ${#FUNCNAME[@]}; i++)); do
        where+=" ${FUNCNAME[i]}@${BASH_SOURCE[i]##*/}:${BASH_LINENO[i - 1]}"
    done
    echo "  at:$where" >&2
    if [[ -n "${DISPLAY:-}" ]]; then
        import -window root "$ARTIFACTS/$DT_NAME-failure.png" 2>/dev/null &&
            echo "  screen at failure: $ARTIFACTS/$DT_NAME-failure.png" >&2
    fi
    if [[ -s "$APP_LOG" ]]; then
        cp "$APP_LOG" "$ARTIFACTS/$DT_NAME-app.log"
        echo "  app output (last lines; all in $ARTIFACTS/$DT_NAME-app.log):" >&2
        tail -n 20 "$APP_LOG" | sed 's/^/    /' >&2
    fi
    exit 1
}

# A command whose failure nothing tests ends the test through set -e: name
# it as fail does, once (a fail inside $(...) has already spoken). Inside
# $(...) set -e is off, and so is this.
dt_errexit() {
    local status=$1 command=$2
    [[ $- == *e* ]] || return 0
    trap - ERR
    [[ ! -e "$DT_TMP/failed" ]] || exit "$status"
    fail "\"$command\" ended with $status"
}
set -E
trap 'dt_errexit $? "$BASH_COMMAND"' ERR

# not COMMAND...: succeeds when COMMAND fails (for wait_for).
not() { ! "$@"; }

# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND until it succeeds.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.1
    done
}

# The window that owns an X selection, in hex, or 0x0.
selection_owner() {
    python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
print(hex(x.XGetSelectionOwner(d, x.XInternAtom(d, sys.argv[1].encode(), 0))))
EOF
}

# Does some client hold the keyboard grabbed (an open menu does)? A probe
# grab that succeeds is let go at once.
keyboard_grabbed() {
    python3 - <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(2)
GrabModeAsync, CurrentTime, GrabSuccess, AlreadyGrabbed = 1, 0, 0, 1
status = x.XGrabKeyboard(d, x.XDefaultRootWindow(d), 0, GrabModeAsync, GrabModeAsync, CurrentTime)
if status == GrabSuccess:
    x.XUngrabKeyboard(d, CurrentTime)
    x.XSync(d, 0)
sys.exit(0 if status == AlreadyGrabbed else 1)
EOF
}

dt_tray_owned() { [[ $(selection_owner _NET_SYSTEM_TRAY_S0) != 0x0 ]]; }
dt_workarea_is() { [[ "$(xprop -root _NET_WORKAREA 2>/dev/null)," == *"= $1,"* ]]; }
dt_workarea_ready() { dt_workarea_is "$WORKAREA"; }

DT_OPENBOX_RC_EMPTY_KEYBOARD=0
DT_SOUND=0

# desktop_start [--desktop=NAME] [--free-keyboard] [--sound]
#   --desktop=NAME   openbox (the default, or KESTRIN_DESKTOP), xfce, plasma,
#                    mate, cinnamon, lxqt;
#                    sets WORKAREA to the work area that desktop leaves
#   --free-keyboard  openbox binds no keys, so injected keys reach the clients
#   --sound          a PulseAudio server with the null sink "kestrin_test"
desktop_start() {
    local arg
    for arg in "$@"; do
        case $arg in
            --desktop=*) DT_DESKTOP=${arg#--desktop=} ;;
            --free-keyboard) DT_OPENBOX_RC_EMPTY_KEYBOARD=1 ;;
            --sound) DT_SOUND=1 ;;
            *) echo "desktop_start: unknown option $arg" >&2; exit 2 ;;
        esac
    done
    dt_profile_tools "$DT_DESKTOP" >/dev/null || exit 2

    local dfile=$DT_TMP/display
    : >"$dfile"
    setsid Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp -noreset \
        3>"$dfile" </dev/null >>"$DT_TMP/xvfb.log" 2>&1 &
    echo "$!" >>"$DT_GROUPS"
    local xvfb=$!
    local deadline=$((SECONDS + DT_TIMEOUT))
    until [[ -s "$dfile" ]]; do
        dt_gone "$xvfb" && fail "Xvfb ended at start: $(tail -n 3 "$DT_TMP/xvfb.log")"
        ((SECONDS < deadline)) || fail "timed out waiting for Xvfb to report its display"
        sleep 0.1
    done
    DISPLAY=:$(tr -d '[:space:]' <"$dfile")
    export DISPLAY
    dt_log "X server on $DISPLAY"

    # A whole desktop comes up slowly on a small machine busy with the
    # other tests: its start gets three times the usual waits.
    local DT_TIMEOUT=$((DT_TIMEOUT * 3))
    case $DT_DESKTOP in
        openbox) dt_start_openbox ;;
        xfce)
            dt_start_xfce
            WORKAREA=$DT_WORKAREA_XFCE
            ;;
        plasma)
            dt_start_plasma
            WORKAREA=$DT_WORKAREA_PLASMA
            ;;
        mate)
            dt_start_mate
            WORKAREA=$DT_WORKAREA_MATE
            ;;
        cinnamon)
            dt_start_cinnamon
            WORKAREA=$DT_WORKAREA_CINNAMON
            ;;
        lxqt)
            dt_start_lxqt
            WORKAREA=$DT_WORKAREA_LXQT
            ;;
    esac
    dt_log "$DT_DESKTOP desktop ready, work area $WORKAREA"

    if ((DT_SOUND)); then
        dt_start_pulse
    fi
}

# openbox with trayer as the XEmbed tray host; no session bus.
dt_start_openbox() {
    local deadline

    local wm=$DT_TMP/wm
    mkdir -p "$wm/home" "$wm/config/openbox"
    if ((DT_OPENBOX_RC_EMPTY_KEYBOARD)); then
        # The stock configuration with no key bindings at all.
        sed '/<keyboard>/,/<\/keyboard>/c\<keyboard>\n</keyboard>' /etc/xdg/openbox/rc.xml \
            >"$wm/config/openbox/rc.xml"
    fi
    HOME=$wm/home XDG_CONFIG_HOME=$wm/config dt_spawn "$DT_TMP/openbox.log" openbox --sm-disable
    wait_for "$DT_TIMEOUT" "openbox to manage the screen (wmctrl -m)" wmctrl -m
    wait_for "$DT_TIMEOUT" "openbox to publish the whole screen as _NET_WORKAREA" dt_workarea_is "0, 0, $SCREEN_W, $SCREEN_H"

    # Now and then, on a busy machine, openbox misses the tray's panel
    # window and leaves it unmanaged, so its strut never counts: start the
    # tray host again then.
    local attempt trayer_pgid
    for attempt in 1 2 3; do
        dt_spawn "$DT_TMP/trayer.log" trayer --edge bottom --align right --widthtype request \
            --height 40 --SetDockType true --SetPartialStrut true
        trayer_pgid=$(tail -n 1 "$DT_GROUPS")
        wait_for "$DT_TIMEOUT" "trayer to own _NET_SYSTEM_TRAY_S0" dt_tray_owned
        deadline=$((SECONDS + 10))
        until dt_workarea_ready || ((SECONDS >= deadline)); do sleep 0.1; done
        dt_workarea_ready && break
        dt_log "trayer's strut did not count (attempt $attempt); starting it again"
        kill -KILL -- "-$trayer_pgid" 2>/dev/null || true
        wait_for "$DT_TIMEOUT" "the old trayer to let go of _NET_SYSTEM_TRAY_S0" not dt_tray_owned
    done
    wait_for "$DT_TIMEOUT" "_NET_WORKAREA = $WORKAREA (the tray's strut)" dt_workarea_ready
}

SINK=kestrin_test
# dt_session_dirs DIR...: folders the desktop's programs write to.
dt_session_dirs() { mkdir -p "$@"; }
dt_start_pulse() {
    command -v pulseaudio >/dev/null || fail "pulseaudio is missing; 'scripts/deps.sh test' installs it"
    DT_PULSE_DIR=$DT_TMP/pulse
    dt_session_dirs "$DT_PULSE_DIR" "$DT_PULSE_DIR/run" "$DT_PULSE_DIR/home"
    chmod 700 "$DT_PULSE_DIR/run"
    XDG_RUNTIME_DIR=$DT_PULSE_DIR/run HOME=$DT_PULSE_DIR/home \
        pulseaudio -D -n --exit-idle-time=-1 --disallow-exit \
        -L "module-null-sink sink_name=$SINK" \
        -L "module-native-protocol-unix auth-anonymous=1" \
        --log-target=file:"$DT_PULSE_DIR/pulse.log" </dev/null >/dev/null 2>&1 ||
        fail "pulseaudio did not start: $(tail -n 3 "$DT_PULSE_DIR/pulse.log" 2>/dev/null)"
    export PULSE_SERVER=unix:$DT_PULSE_DIR/run/pulse/native
    local pidfile=$DT_PULSE_DIR/run/pulse/pid
    wait_for "$DT_TIMEOUT" "the PulseAudio pid file" test -s "$pidfile"
    cat "$pidfile" >>"$DT_PIDS"
    wait_for "$DT_TIMEOUT" "the null sink $SINK" dt_sink_ready
}
dt_sink_ready() { [[ $(pactl list short sinks 2>/dev/null) == *"$SINK"* ]]; }

# app_settings [key=value...]: writes the app's settings file, the panel's
# defaults but for the keys given.
APP_SETTINGS_DEFAULTS=(alertEnabled=true popupEnabled=true soundEnabled=false windowSwitchEnabled=false
    userPopupLocation=1 popupOpacity=60 popupSize=20 userPopupImage=0 kestrinSensitivity=25
    kestrinTrigLevel=50 alertHoldWindow=10 popupDisplayTime=3)
app_settings() {
    local setting given
    mkdir -p "$(dirname "$APP_SETTINGS_FILE")"
    {
        echo "[General]"
        for setting in "${APP_SETTINGS_DEFAULTS[@]}"; do
            for given in "$@"; do
                [[ ${given%%=*} == "${setting%%=*}" ]] && setting=$given
            done
            echo "$setting"
        done
    } >"$APP_SETTINGS_FILE"
}

# app_start [VAR=value...] [ARGUMENT...]: starts the app with its output in
# APP_LOG; VAR=value words go to its environment, the others are its
# arguments, after those of APP_LOG_ARGS (--verbose, so that the tests read
# its debug lines; empty for a start as a user makes it). The app always
# talks to the simulated sensor, so a real Kestrin on the test machine
# changes nothing: absent, unless KESTRIN_SIM_SCRIPT=FILE is given.
APP_LOG_ARGS=(--verbose)
app_start() {
    local sensor=(KESTRIN_SIM_ABSENT=1) vars=() args=(${APP_LOG_ARGS[@]+"${APP_LOG_ARGS[@]}"}) arg
    for arg in "$@"; do
        [[ $arg == KESTRIN_SIM_SCRIPT=* ]] && sensor=(KESTRIN_SIM_ABSENT=0)
        if [[ $arg =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; then vars+=("$arg"); else args+=("$arg"); fi
    done
    APP_RUNS=$((APP_RUNS + 1))
    echo "--- run $APP_RUNS" >>"$APP_LOG"
    app_env dt_spawn "$APP_LOG" env "${sensor[@]}" ${vars[@]+"${vars[@]}"} \
        "$DT_SOURCE_DIR/scripts/run-simulated.sh" ${args[@]+"${args[@]}"}
    APP_PID=$DT_LAST_PID
    APP_STATUS=
    dt_log "app started, pid $APP_PID"
}

# app_env COMMAND...: runs a command with the app's private folders.
app_env() {
    HOME=$APP_HOME XDG_CONFIG_HOME=$APP_CONFIG XDG_DATA_HOME=$APP_DATA XDG_RUNTIME_DIR=$APP_RUNTIME \
        XDG_STATE_HOME=$APP_STATE KESTRIN_BUILD_DIR=$DT_BINARY_DIR "$@"
}

app_running() { ! dt_gone "$APP_PID"; }

# app_wait_exit [SECONDS]: waits for the app to end; sets APP_STATUS.
app_wait_exit() {
    local seconds=${1:-$DT_TIMEOUT}
    wait_for "$seconds" "the app (pid $APP_PID) to end" dt_gone "$APP_PID"
    APP_STATUS=0
    wait "$APP_PID" || APP_STATUS=$?
    # Its group is gone; the number may come back for someone else's.
    sed -i "/^$APP_PID\$/d" "$DT_GROUPS"
    dt_log "app ended with code $APP_STATUS"
}

# app_window [SECONDS]: waits until the panel window is mapped and prints its id.
app_window() {
    local seconds=${1:-$DT_TIMEOUT}
    wait_for "$seconds" "a mapped window named \"$APP_TITLE\"" \
        x_search --onlyvisible --name "^$APP_TITLE\$"
    x_search --onlyvisible --name "^$APP_TITLE\$" | head -n 1
}

# The app's top-level windows by name, mapped or not.
app_window_any() {
    x_search --name "^$APP_TITLE\$" | head -n 1
}

map_state() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ { print $3 }'; }
is_viewable() { [[ $(map_state "$1") == IsViewable ]]; }
is_unmapped() { [[ $(map_state "$1") != IsViewable ]]; }

# geometry WID: prints "X Y W H", the position absolute on the screen.
geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $4 }
        /Absolute upper-left Y:/ { y = $4 }
        /^ *Width:/ { w = $2 }
        /^ *Height:/ { h = $2 }
        END { print x, y, w, h }'
}

# An X window property's value text (after the "= ").
prop() { xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= //p'; }

# The window's WM_CLASS, or nothing.
wm_class() { xprop -id "$1" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = //p'; }

parent_window() { xwininfo -children -id "$1" 2>/dev/null | awk '/Parent window id:/ { print $4 }'; }

# x_search ARGS...: xdotool search ARGS. Should a window go away while
# xdotool searches (a tool tip, a tray balloon or a desktop's own window
# closing), Xlib ends xdotool with an X error and no answer: then it asks
# again.
x_search() {
    local out err=$DT_TMP/search.err i
    for ((i = 0; i < 20; i++)); do
        if out=$(xdotool search "$@" 2>"$err"); then
            echo "$out"
            return 0
        fi
        grep -aq 'X Error' "$err" || return 1
        sleep 0.05
    done
    return 1
}

# The app's mapped windows, one id a line.
app_visible_windows() { x_search --onlyvisible --class '^kestrin-control$'; }

# Is one of the window's ancestors of the given WM_CLASS class?
has_ancestor_class() {
    local w=$1 class=$2 root
    root=$(xwininfo -root | awk '/Window id:/ && !found { print $4; found = 1 }')
    while w=$(parent_window "$w") && [[ -n "$w" && "$w" != 0x0 && "$w" != "$root" ]]; do
        [[ $(wm_class "$w") == *"\"$class\""* ]] && return 0
    done
    return 1
}

# The app's tray icon: its window embedded somewhere inside trayer.
tray_icon_window() {
    local w
    for w in $(app_visible_windows); do
        if has_ancestor_class "$w" trayer; then
            printf '0x%x\n' "$w"
            return 0
        fi
    done
    return 1
}

pointer_at() { [[ $(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' ') == "$1 $2 " ]]; }

# pointer_to X Y: moves the pointer and waits until it is there. (xdotool's
# own --sync waits for a motion event, which never comes when the pointer
# is already in place.)
pointer_to() {
    xdotool mousemove "$1" "$2"
    wait_for "$DT_TIMEOUT" "the pointer at ($1, $2)" pointer_at "$1" "$2"
}

# click_at X Y [BUTTON]: a click at absolute screen coordinates.
click_at() {
    pointer_to "$1" "$2"
    xdotool click "${3:-1}"
}

# click_in WID DX DY [BUTTON]: a click at a point relative to a window.
click_in() {
    local x y w h
    read -r x y w h < <(geometry "$1")
    click_at $((x + $2)) $((y + $3)) "${4:-1}"
}

# click_window_centre WID [BUTTON]
click_window_centre() {
    local x y w h
    read -r x y w h < <(geometry "$1")
    click_at $((x + w / 2)) $((y + h / 2)) "${2:-1}"
}

# screenshot NAME [WID]: the screen, or the part a window covers, into
# ARTIFACTS/NAME.png. Cropped from a root capture, as a window capture
# paints what covers the window black.
screenshot() {
    local name=$1 out=$ARTIFACTS/$1.png root=$DT_TMP/root.png
    import -window root "$root" || fail "could not capture the screen for $name"
    if [[ -n "${2:-}" ]]; then
        local x y w h
        read -r x y w h < <(geometry "$2")
        convert "$root" -crop "${w}x${h}+${x}+${y}" +repage "$out" || fail "could not crop $name"
    else
        cp "$root" "$out"
    fi
    dt_log "screenshot $out"
}

# A top-level override-redirect window of the app with the given
# _NET_WM_WINDOW_TYPE (for example _NET_WM_WINDOW_TYPE_POPUP_MENU), mapped.
app_window_of_type() {
    local w
    for w in $(app_visible_windows); do
        if [[ $(prop "$w" _NET_WM_WINDOW_TYPE) == *"$1"* ]]; then
            printf '0x%x\n' "$w"
            return 0
        fi
    done
    return 1
}

# images_equal A B: same size and the same pixels.
images_equal() { compare -metric AE "$1" "$2" null: >/dev/null 2>&1; }

# colour_count FILE: the number of distinct colours in a picture.
colour_count() { identify -format '%k' "$1"; }

# screenshot_settled NAME WID [--moving]: waits until the window looks
# drawn, then keeps a capture as ARTIFACTS/NAME.png. Drawn means: more than
# a blank fill, and two captures a moment apart are the same; with
# --moving (a live plot on it) two captures in a row that are not blank.
screenshot_settled() {
    local name=$1 win=$2 moving=${3:-} prev=$DT_TMP/settle-prev.png out=$ARTIFACTS/$1.png
    local deadline=$((SECONDS + DT_TIMEOUT))
    screenshot "$name" "$win" 2>/dev/null
    while :; do
        cp "$out" "$prev"
        sleep 0.3
        screenshot "$name" "$win" 2>/dev/null
        if (($(colour_count "$prev") > 16 && $(colour_count "$out") > 16)); then
            [[ -n "$moving" ]] && break
            images_equal "$prev" "$out" && break
        fi
        ((SECONDS < deadline)) || fail "window $win did not settle into a drawn picture for $name"
    done
    dt_log "screenshot $out"
}

# The bottom button row spans the window: OK, Cancel and End Program in
# three equal columns, their centres 21 pixels above the bottom edge.
click_bottom_button() {
    local x y w h col
    case $2 in
        ok) col=1 ;;
        cancel) col=3 ;;
        end) col=5 ;;
        *) echo "click_bottom_button: unknown button $2" >&2; exit 2 ;;
    esac
    read -r x y w h < <(geometry "$1")
    click_at $((x + w * col / 6)) $((y + h - 21))
}

tray_menu_window() { app_window_of_type _NET_WM_WINDOW_TYPE_POPUP_MENU; }

# tray_menu_open: opens the tray icon's menu with a right click and prints
# the menu's window.
tray_menu_open() {
    local icon i
    # A window of the app that comes or goes during the search (a popup, a
    # tray message) can make one search miss the icon: look again.
    wait_for "$DT_TIMEOUT" "the app's tray icon inside trayer" tray_icon_window
    icon=$(tray_icon_window) || fail "no tray icon of the app inside trayer"
    click_window_centre "$icon" 3
    # Once a menu entry has been picked with the keyboard, Qt lets the next
    # right click on the tray icon pass without a menu; the second opens it.
    for ((i = 0; i < 30; i++)); do
        tray_menu_window >/dev/null && break
        sleep 0.1
    done
    tray_menu_window >/dev/null || click_window_centre "$icon" 3
    wait_for "$DT_TIMEOUT" "the tray menu (a _NET_WM_WINDOW_TYPE_POPUP_MENU window)" tray_menu_window
    # Qt maps the menu and then grabs the keyboard; keys sent in between
    # would reach the panel. Probing too early could take the grab from Qt.
    sleep 0.2
    wait_for "$DT_TIMEOUT" "the tray menu to grab the keyboard" keyboard_grabbed
    tray_menu_window
}

# tray_menu_pick N: opens the tray icon's menu and picks its N-th entry
# with the keyboard: 1 "&Settings", 2 "Pause alerts", then "Resume alerts"
# while paused, "Start at login", "Recent alerts" and last "&Quit".
tray_menu_pick() {
    local keys=() i
    tray_menu_open >/dev/null
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
}

# tray_menu_quit: picks "&Quit", the menu's last entry (Up from no entry
# wraps to the last).
tray_menu_quit() {
    tray_menu_open >/dev/null
    xdotool key Up Return
}

# double_click_window_centre WID
double_click_window_centre() {
    local x y w h
    read -r x y w h < <(geometry "$1")
    pointer_to $((x + w / 2)) $((y + h / 2))
    xdotool click --repeat 2 --delay 100 1
}

# Is the window the one the window manager has activated?
is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$(($1))" ]]; }

# The panel's pages start at (12, 36) inside the window (grid margin, tab
# bar and frame); their widgets have fixed positions on the page.
PAGE_X=12
PAGE_Y=36

# click_page WID X Y: a click at a point of the shown page.
click_page() { click_in "$1" $((PAGE_X + $2)) $((PAGE_Y + $3)); }

# "Test Indicator" (page "Settings", 10, 290, 171 x 31).
click_test_indicator() { click_page "$1" 95 305; }

# The "Advanced" tab.
show_advanced_page() { click_in "$1" 127 22; }

# The notification popup: the app's window that stays on top, as a
# notification window (xfwm4 keeps those in a layer above all and drops
# their _NET_WM_STATE_ABOVE).
popup_window() {
    local w
    for w in $(app_visible_windows); do
        if [[ $(prop "$w" _NET_WM_STATE) == *_NET_WM_STATE_ABOVE* ||
            $(prop "$w" _NET_WM_WINDOW_TYPE) == _NET_WM_WINDOW_TYPE_NOTIFICATION* ]]; then
            printf '0x%x\n' "$w"
            return 0
        fi
    done
    return 1
}

# pixel_rgb FILE X Y: prints "R G B" (0..255) of one pixel.
pixel_rgb() {
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
        sed -n '2s/.*#\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\).*/\1 \2 \3/p' |
        { read -r r g b; echo $((16#$r)) $((16#$g)) $((16#$b)); }
}

# Does a compositing manager run (the owner of _NET_WM_CM_S0)? Only then
# do translucent windows show translucent on a capture.
dt_composited() { [[ $(selection_owner _NET_WM_CM_S0) != 0x0 ]]; }

# check_round_popup BEFORE DURING X Y W H: the round red picture's popup
# at (X, Y), W x H, on two root captures, before it showed and while it
# shows: its corners are cut out of the window (the screen behind shows
# through), its disc is red. On a compositing desktop the red is blended
# with what is behind it (the popup's opacity), so there it need only be
# plainly red.
check_round_popup() {
    local before_png=$1 during_png=$2 px=$3 py=$4 pw=$5 ph=$6 composited=0
    dt_composited && composited=1
    local points=(
        #   point (in 208ths of the popup)   what
        "4 4                                 corner"
        "203 4                               corner"
        "4 203                               corner"
        "203 203                             corner"
        "30 104                              picture"
        "178 104                             picture"
        "60 170                              picture"
    )
    local row dx dy what before during r g b
    for row in "${points[@]}"; do
        read -r dx dy what <<<"$row"
        dx=$((dx * pw / 208))
        dy=$((dy * ph / 208))
        before=$(pixel_rgb "$before_png" $((px + dx)) $((py + dy)))
        during=$(pixel_rgb "$during_png" $((px + dx)) $((py + dy)))
        if [[ $what == corner ]]; then
            [[ "$during" == "$before" ]] ||
                fail "popup pixel ($dx, $dy) should be cut out of the round window (screen $before behind), shows $during"
        else
            read -r r g b <<<"$during"
            if ((composited)); then
                ((r > g + 50 && r > b + 50)) || fail "popup pixel ($dx, $dy) should be the red picture, is $during"
            else
                ((r > 150 && g < 110 && b < 110)) || fail "popup pixel ($dx, $dy) should be the red picture, is $during"
            fi
        fi
    done
}

# sim_script FILE ROW...: writes a simulated sensor script. Each row is
# "SECONDS quiet" (511 with a little noise) or "SECONDS VALUE" (a steady
# value); one line per 10 ms. After the last line the last one repeats.
sim_script() {
    local file=$1
    shift
    : >"$file"
    local row
    for row in "$@"; do
        read -r seconds what <<<"$row"
        awk -v n=$((seconds * 100)) -v what="$what" 'BEGIN {
            srand(7)
            for (i = 0; i < n; i++)
                print (what == "quiet") ? 508 + int(rand() * 7) : what
        }' >>"$file"
    done
}

# Is a recording client attached to the null sink's monitor?
dt_recording() { [[ $(pactl list short source-outputs 2>/dev/null) == *[0-9]* ]]; }

# peak FILE: the largest sample value in a raw recording (s16le).
peak() {
    python3 - "$1" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("h", data[: len(data) // 2 * 2])
print(max((abs(s) for s in samples), default=0))
PY
}

# loud FILE: the recording holds a sound, not just silence or noise.
loud() { (($(peak "$1") > 3000)); }

# record_sink FILE: records the null sink's monitor into FILE (raw s16le,
# 22050 Hz, mono) until the test ends.
record_sink() {
    command -v parec >/dev/null || fail "parec is missing; 'scripts/deps.sh test' installs it"
    : >"$1"
    dt_spawn "$1" parec -d "$SINK.monitor" --raw --format=s16le --rate=22050 --channels=1 --latency-msec=20
    wait_for "$DT_TIMEOUT" "parec to attach to $SINK.monitor" dt_recording
}

# --- The tray, whichever way the desktop offers it: an XEmbed icon inside
# trayer on openbox, a StatusNotifierItem on the others.

# tray_item: the app's StatusNotifierItem as "SERVICE PATH"; fails while
# it has none registered.
tray_item() { dt_sni_item_of "$APP_PID"; }

# tray_registered: the app's tray icon is in the desktop's tray.
tray_registered() {
    if [[ $DT_DESKTOP == openbox ]]; then
        tray_icon_window >/dev/null
    else
        tray_item >/dev/null
    fi
}

# tray_activate: what a left click on the tray icon does.
tray_activate() {
    if [[ $DT_DESKTOP == openbox ]]; then
        local icon
        # A window of the app that comes or goes during the search (a popup, a
    # tray message) can make one search miss the icon: look again.
    wait_for "$DT_TIMEOUT" "the app's tray icon inside trayer" tray_icon_window
    icon=$(tray_icon_window) || fail "no tray icon of the app inside trayer"
        click_window_centre "$icon" 1
    else
        local item
        item=$(tray_item) || fail "the app has no StatusNotifierItem registered"
        dt_sni_call "$item" Activate 0 0 >/dev/null || fail "Activate on the app's StatusNotifierItem failed"
    fi
}

# tray_menu_choose LABEL: picks a tray menu entry ("Settings" or "Quit").
# On openbox through the menu window and the keyboard; elsewhere as the
# tray host does, through the item's dbusmenu, after checking the entry
# is there with its mnemonic.
tray_menu_choose() {
    if [[ $DT_DESKTOP == openbox ]]; then
        case $1 in
            Settings) tray_menu_pick 1 ;;
            Quit) tray_menu_quit ;;
            *) echo "tray_menu_choose: no entry $1" >&2; exit 2 ;;
        esac
        return
    fi
    local item entries id
    item=$(tray_item) || fail "the app has no StatusNotifierItem registered"
    entries=$(dt_sni_menu_entries "$item") || fail "could not read the tray menu over dbusmenu"
    id=$(awk -v want="_$1" '$2 == want { print $1; exit }' <<<"$entries")
    [[ -n "$id" ]] || fail "the tray menu should have the entry \"&$1\" (\"_$1\" over dbusmenu); has: $(tr '\n' ';' <<<"$entries")"
    dt_sni_menu_click "$item" "$id" || fail "a click on the tray menu's \"_$1\" failed"
}

# popup_size SIZE PICTURE_W PICTURE_H: the popup's "W H" at SizeSlider
# value SIZE on the work area WORKAREA, worked out in single precision in
# the popup's own order (so a width may come out one pixel short).
popup_size() {
    python3 - "$WORKAREA" "$@" <<'PY'
import struct, sys
f = lambda x: struct.unpack("f", struct.pack("f", x))[0]
_, _, sw, sh = (float(v) for v in sys.argv[1].split(","))
size, pw, ph = (float(v) for v in sys.argv[2:5])
s = f(size / 100.0)
image_aspect, screen_aspect = f(pw / ph), f(f(sw) / f(sh))
print(int(f(f(f(sw * s) * image_aspect) / screen_aspect)), int(f(sh * s)))
PY
}

# workarea_corner W H: the top left corner, "X Y", of a W x H window in the
# bottom right corner of the work area.
workarea_corner() {
    local l t w h
    IFS=', ' read -r l t w h <<<"$WORKAREA"
    echo $((l + w - $1)) $((t + h - $2))
}

# tray_screenshot NAME: the strip of the desktop that holds the tray.
tray_screenshot() {
    local root=$DT_TMP/root.png geometry
    case $DT_DESKTOP in
        openbox) geometry=600x40+1320+1040 ;;
        xfce) geometry=960x27+960+0 ;;
        plasma) geometry=960x44+960+1036 ;;
        mate) geometry=960x$(cut -d, -f2 <<<"$WORKAREA" | tr -d ' ')+960+0 ;;
        cinnamon) geometry=960x40+960+1040 ;;
        lxqt) geometry=960x32+960+1048 ;;
    esac
    import -window root "$root" || fail "could not capture the screen for $1"
    convert "$root" -crop "$geometry" +repage "$ARTIFACTS/$1.png" || fail "could not crop $1"
    dt_log "screenshot $ARTIFACTS/$1.png"
}

dt_dpi_is() { [[ $(xrdb -query 2>/dev/null) == *"Xft.dpi:"[[:space:]]"$1"* ]]; }

# desktop_dpi DPI: the screen's font resolution, set as the desktop's own
# settings do: through xfsettingsd (Xft/DPI, which it gives to XSETTINGS
# and to the resource database) on Xfce, through mate-settings-daemon
# (org.mate.font-rendering dpi) on MATE, as Xft.dpi in the resource
# database elsewhere. For the programs started afterwards.
desktop_dpi() {
    command -v xrdb >/dev/null || fail "xrdb is missing; 'scripts/deps.sh test' installs it"
    case $DT_DESKTOP in
        xfce) xfconf-query -c xsettings -p /Xft/DPI -n -t int -s "$1" || fail "xfconf-query could not set /Xft/DPI" ;;
        mate) gsettings set org.mate.font-rendering dpi "$1.0" || fail "gsettings could not set org.mate.font-rendering dpi" ;;
        *) xrdb -merge <<<"Xft.dpi: $1" || fail "xrdb could not set Xft.dpi" ;;
    esac
    wait_for "$DT_TIMEOUT" "Xft.dpi: $1 in the resource database" dt_dpi_is "$1"
}
