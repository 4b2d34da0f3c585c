# shellcheck shell=bash
# Wayland desktops for the desktop tests: GNOME Shell headless (with its
# notification server and the AppIndicator extension) and KDE Plasma on
# kwin_wayland (plasmashell, kded5). Built on desktop-env.sh, whose process
# bookkeeping, clean-up, waiting and settings helpers it uses.
#
# These compositors refuse to run as root, so everything of the session
# (buses, compositor, shell, the app, the tools that talk to them) runs as
# a throwaway user made here ("kestrin-wl"), or as the caller where that is
# not root.
#
# Usage in a test script:
#   source "$(dirname "$0")/lib/wayland-env.sh" "$@"
#   wayland_start gnome|plasma
#   wl_app_start [VAR=value...]
#   wl_popup_geometry        # "X Y W H" of the shown popup, read through the shell / KWin

# shellcheck source=desktop-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop-env.sh" "$@"

WL_USER_NAME=kestrin-wl
WL_DESKTOP=
WL_DIR=$DT_TMP/wl
# The session's processes read what they need below DT_TMP by path.
chmod 711 "$DT_TMP"

# The compositor's log goes with the evidence of a failure.
wl_keep_logs() {
    [[ -n "${WL_COMPOSITOR_LOG:-}" && -s "$WL_COMPOSITOR_LOG" ]] || return 0
    cp "$WL_COMPOSITOR_LOG" "$ARTIFACTS/$DT_NAME-compositor.log" 2>/dev/null || true
}
trap 'wl_rc=$?; wl_keep_logs; (exit $wl_rc); dt_cleanup' EXIT

# The user the session runs as: the caller, or a throwaway one for root.
wl_prepare_user() {
    if [[ $(id -u) -ne 0 ]]; then
        WL_USER=$(id -un)
        WL_AS=()
        return
    fi
    command -v setpriv >/dev/null || fail "setpriv is missing (util-linux)"
    # Several tests may be first at once.
    (
        flock 9
        id -u "$WL_USER_NAME" >/dev/null 2>&1 ||
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
                "$WL_USER_NAME" || exit 1
    ) 9>/tmp/kestrin-wl-user.lock || fail "could not create the test user $WL_USER_NAME"
    WL_USER=$WL_USER_NAME
    WL_AS=(setpriv --reuid="$WL_USER" --regid="$(id -g "$WL_USER")" --init-groups --)
}

# The session's environment, the only one its processes see.
WL_ENV=()
wl_env_set() {
    local pair name
    for pair in "$@"; do
        name=${pair%%=*}
        local i kept=()
        for i in "${WL_ENV[@]}"; do [[ ${i%%=*} == "$name" ]] || kept+=("$i"); done
        WL_ENV=("${kept[@]}" "$pair")
    done
}

# wl_as COMMAND...: runs a command as the session's user, in its environment.
wl_as() { "${WL_AS[@]}" env -i "${WL_ENV[@]}" "$@"; }

# wl_spawn LOG COMMAND...: like dt_spawn, as the session's user.
wl_spawn() {
    local log=$1
    shift
    dt_spawn "$log" "${WL_AS[@]}" env -i "${WL_ENV[@]}" "$@"
}

# Files the session writes (logs, captures) go below WL_DIR, owned by it.
wl_mkdir() {
    mkdir -p "$@"
    [[ -z "${WL_AS[*]}" ]] || chown "$WL_USER" "$@"
}

# wl_bus CONFIG-ARGS...: starts a dbus-daemon as the user and prints its address.
wl_bus() {
    local out
    out=$(wl_as dbus-daemon "$@" --fork --print-address=1 --print-pid=1 --nopidfile) ||
        fail "dbus-daemon $* did not start"
    local address pid
    address=$(sed -n 1p <<<"$out")
    pid=$(sed -n 2p <<<"$out")
    [[ -n "$address" && -n "$pid" ]] || fail "dbus-daemon $* printed no address: $out"
    # It runs in a session of its own, with the services it starts.
    echo "$pid" >>"$DT_GROUPS"
    echo "$address"
}

wl_start_buses() {
    # A private system bus: gnome-shell and KWin ask logind and friends
    # there, and crash without any system bus at all.
    cat >"$WL_DIR/system-bus.conf" <<'EOF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
    chmod 644 "$WL_DIR/system-bus.conf"
    wl_env_set "DBUS_SYSTEM_BUS_ADDRESS=$(wl_bus --config-file="$WL_DIR/system-bus.conf")"
    # Services the session bus starts on demand inherit its environment:
    # it is started with the session's folders and variables in place.
    wl_env_set "DBUS_SESSION_BUS_ADDRESS=$(wl_bus --session)"
}

# wl_call DEST PATH METHOD ARGS...: a session-bus method call with gdbus.
wl_call() {
    local dest=$1 path=$2 method=$3
    shift 3
    wl_as gdbus call --session --timeout 10 --dest "$dest" --object-path "$path" --method "$method" "$@"
}

# gdbus reads its arguments as GVariant text: a string goes in quoted.
wl_gvariant_string() {
    local s=${1//\\/\\\\}
    s=${s//\'/\\\'}
    printf "'%s'" "$s"
}

wl_name_owned() {
    [[ $(wl_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null) == "(true,)" ]]
}

wl_tray_host_ready() {
    [[ $(wl_call org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered 2>/dev/null) == "(<true>,)" ]]
}

# The StatusNotifierItems the watcher knows, as gdbus prints them.
wl_tray_items() {
    wl_call org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null
}

# Is an item of the app registered? Qt names it org.kde.StatusNotifierItem-PID-N.
wl_app_tray_registered() { [[ $(wl_tray_items) == *"StatusNotifierItem-$(wl_app_pid)-"* ]]; }

wl_common_prepare() {
    local tool
    for tool in dbus-daemon gdbus dbus-monitor setpriv "$@"; do
        command -v "$tool" >/dev/null || {
            echo "SKIP: $tool not installed; 'scripts/deps.sh test' installs the Wayland desktops" >&2
            exit 77
        }
    done
    wl_prepare_user
    wl_mkdir "$WL_DIR" "$WL_DIR/home" "$WL_DIR/config" "$WL_DIR/data" "$WL_DIR/cache" "$WL_DIR/run" \
        "$WL_DIR/shots"
    chmod 700 "$WL_DIR/run"
    wl_env_set "PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin" \
        "LANG=C.UTF-8" "HOME=$WL_DIR/home" "USER=$WL_USER" "LOGNAME=$WL_USER" \
        "XDG_CONFIG_HOME=$WL_DIR/config" "XDG_DATA_HOME=$WL_DIR/data" "XDG_CACHE_HOME=$WL_DIR/cache" \
        "XDG_RUNTIME_DIR=$WL_DIR/run" "XDG_SESSION_TYPE=wayland" "NO_AT_BRIDGE=1"
    # The app's own settings and data folders, written by the session's user.
    wl_mkdir "$APP_HOME" "$APP_CONFIG" "$APP_DATA"
    WL_BUILD=$DT_BINARY_DIR
    WL_RUNNER=$DT_SOURCE_DIR/scripts/run-simulated.sh
    if ! wl_as test -x "$KESTRIN_BIN" -a -r "$DT_BINARY_DIR/libkestrin-simsensor.so" -a -r "$WL_RUNNER"; then
        # A build the user cannot reach (a checkout in root's home): a copy.
        WL_BUILD=$WL_DIR/build
        wl_mkdir "$WL_BUILD" "$WL_BUILD/scripts"
        cp "$KESTRIN_BIN" "$DT_BINARY_DIR/libkestrin-simsensor.so" "$WL_BUILD/"
        cp "$WL_RUNNER" "$WL_BUILD/scripts/"
        WL_RUNNER=$WL_BUILD/scripts/run-simulated.sh
        chmod -R a+rX "$WL_BUILD"
    fi
}

# ---------------------------------------------------------------- GNOME

WL_GNOME_LOOK=kestrin-look@tests.kestrin
wl_start_gnome() {
    wl_common_prepare gnome-shell gsettings Xwayland
    [[ -d /usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com ]] || {
        echo "SKIP: the AppIndicator extension is not installed; 'scripts/deps.sh test' installs it" >&2
        exit 77
    }
    wl_env_set "XDG_CURRENT_DESKTOP=GNOME" "XDG_SESSION_DESKTOP=gnome"
    wl_start_buses
    # A test desktop only: an extension that opens the shell's Eval and
    # Screenshot interfaces to ordinary clients, so a test can look inside.
    local ext=$WL_DIR/data/gnome-shell/extensions/$WL_GNOME_LOOK
    wl_mkdir "$WL_DIR/data/gnome-shell" "$WL_DIR/data/gnome-shell/extensions" "$ext"
    cat >"$ext/metadata.json" <<EOF
{"uuid": "$WL_GNOME_LOOK", "name": "Kestrin test look", "description": "test desktops only", "shell-version": ["43", "44"]}
EOF
    cat >"$ext/extension.js" <<'EOF'
function init() {}
function enable() { global.context.unsafe_mode = true; }
function disable() {}
EOF
    chmod 644 "$ext"/*
    wl_as gsettings set org.gnome.shell enabled-extensions \
        "['ubuntu-appindicators@ubuntu.com', '$WL_GNOME_LOOK']" || fail "gsettings could not enable the extensions"
    wl_as gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
    WL_COMPOSITOR_LOG=$WL_DIR/gnome-shell.log
    wl_spawn "$WL_COMPOSITOR_LOG" gnome-shell --headless --wayland --virtual-monitor ${SCREEN_W}x${SCREEN_H} \
        --wayland-display=wayland-kestrin
    WL_COMPOSITOR_PID=$DT_LAST_PID
    wait_for "$DT_TIMEOUT" "gnome-shell to name its X display" grep -aq 'Using public X11 display' "$WL_COMPOSITOR_LOG"
    local display
    display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$WL_COMPOSITOR_LOG" | head -n 1)
    wait_for "$DT_TIMEOUT" "mutter's XWayland cookie" wl_xauth_file
    wl_env_set "WAYLAND_DISPLAY=wayland-kestrin" "DISPLAY=$display" "XAUTHORITY=$(wl_xauth_file)"
    wait_for "$DT_TIMEOUT" "the shell's Eval interface (the test extension)" wl_gnome_eval_works
    wait_for "$DT_TIMEOUT" "a StatusNotifier host (the AppIndicator extension)" wl_tray_host_ready
    wait_for "$DT_TIMEOUT" "gnome-shell to own org.freedesktop.Notifications" wl_name_owned org.freedesktop.Notifications
    # The shell starts in the overview; a session shows the desktop.
    wl_eval 'Main.overview.hide(); ""' >/dev/null
    wait_for "$DT_TIMEOUT" "the overview to close" wl_gnome_overview_hidden
    dt_log "GNOME Shell on wayland-kestrin, XWayland on $display"
}

wl_xauth_file() {
    local f
    for f in "$WL_DIR"/run/.mutter-Xwaylandauth.*; do
        [[ -e $f ]] && { echo "$f"; return 0; }
    done
    return 1
}

# wl_eval JS: runs JavaScript in the shell; prints its result, a string
# (use values without quotes or backslashes).
wl_eval() {
    local out
    out=$(wl_call org.gnome.Shell /org/gnome/Shell org.gnome.Shell.Eval "$(wl_gvariant_string "$1")" 2>/dev/null) || return 1
    [[ $out == "(true, "* ]] || return 1
    out=${out#"(true, '"}
    out=${out%"')"}
    out=${out#\"}
    echo "${out%\"}"
}
wl_gnome_eval_works() { [[ $(wl_eval '"yes"') == yes ]]; }
wl_gnome_overview_hidden() { [[ $(wl_eval 'String(Main.overview.visible)') == false ]]; }

# The shell's view of the app's windows, one a line:
# "TITLE-WORD X Y W H above focused" for windows of the app's process.
wl_gnome_windows() {
    wl_eval "global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() == $(wl_app_pid)).map(w => { const r = w.get_frame_rect(); return [w.get_title().split(' ')[0], r.x, r.y, r.width, r.height, w.is_above(), w.has_focus(), w.showing_on_its_workspace()].join(' '); }).join('|')" |
        tr '|' '\n'
}

wl_gnome_workarea() {
    wl_eval 'const a = Main.layoutManager.getWorkAreaForMonitor(Main.layoutManager.primaryIndex); [a.x, a.y, a.width, a.height].join(" ")'
}

wl_gnome_focus_pid() { wl_eval 'String(global.display.focus_window ? global.display.focus_window.get_pid() : 0)'; }

# wl_gnome_screenshot NAME: the whole screen into ARTIFACTS/NAME.png.
wl_gnome_screenshot() {
    local shot=$WL_DIR/shots/$1.png
    rm -f "$shot"
    wl_call org.gnome.Shell.Screenshot /org/gnome/Shell/Screenshot org.gnome.Shell.Screenshot.Screenshot \
        false false "$shot" >/dev/null || fail "the shell took no screenshot for $1"
    wait_for "$DT_TIMEOUT" "the screenshot $shot" test -s "$shot"
    cp "$shot" "$ARTIFACTS/$1.png"
    dt_log "screenshot $ARTIFACTS/$1.png"
}

# ---------------------------------------------------------------- both

# wayland_start gnome|plasma
wayland_start() {
    WL_DESKTOP=$1
    case $1 in
        gnome) wl_start_gnome ;;
        plasma) wl_start_plasma ;;
        *) echo "wayland_start: unknown desktop $1" >&2; exit 2 ;;
    esac
}

# wl_app_start [VAR=value...]: the app in the session, as its user, with
# the simulated sensor (absent unless KESTRIN_SIM_SCRIPT=FILE is given).
# Nothing names QT_QPA_PLATFORM: the app chooses.
wl_app_start() {
    local sensor=(KESTRIN_SIM_ABSENT=1) arg
    for arg in "$@"; do
        [[ $arg == KESTRIN_SIM_SCRIPT=* ]] && sensor=(KESTRIN_SIM_ABSENT=0)
    done
    [[ -z "${WL_AS[*]}" ]] || chown -R "$WL_USER" "$APP_HOME"
    APP_RUNS=$((APP_RUNS + 1))
    echo "--- run $APP_RUNS" >>"$APP_LOG"
    wl_spawn "$APP_LOG" env XDG_CONFIG_HOME="$APP_CONFIG" XDG_DATA_HOME="$APP_DATA" XDG_STATE_HOME="$APP_DATA/state" \
        KESTRIN_BUILD_DIR="$WL_BUILD" "${sensor[@]}" "$@" "$WL_RUNNER"
    APP_PID=$DT_LAST_PID
    APP_STATUS=
    dt_log "app started, pid $APP_PID"
}

# The app's own process (the runner execs it; setpriv and env exec too).
wl_app_pid() { echo "$APP_PID"; }

# wl_log_count TEXT: how many lines of the app's output are exactly TEXT.
wl_log_count() { grep -acxF -- "$1" "$APP_LOG" || true; }

# Activates the window of the given process through the shell.
wl_gnome_activate_pid() {
    wl_eval "const w = global.get_window_actors().map(a => a.meta_window).find(w => w.get_pid() == $1); if (w) w.activate(global.get_current_time()); String(!!w)"
}
wl_gnome_fullscreen_pid() {
    wl_eval "String(global.get_window_actors().map(a => a.meta_window).some(w => w.get_pid() == $1 && w.is_fullscreen()))"
}

# ------------------------------------------------- the checks on both desktops

# The desktop's view, through the shell (GNOME) or KWin (Plasma).
wl_windows() { "wl_${WL_DESKTOP}_windows"; }
wl_workarea() { "wl_${WL_DESKTOP}_workarea"; }
wl_focus_pid() { "wl_${WL_DESKTOP}_focus_pid"; }
wl_screenshot() { "wl_${WL_DESKTOP}_screenshot" "$@"; }
wl_activate_pid() { "wl_${WL_DESKTOP}_activate_pid" "$@"; }
wl_is_fullscreen_pid() { [[ $("wl_${WL_DESKTOP}_fullscreen_pid" "$1") == true ]]; }

# The shown popup: the app's window kept above, as "X Y W H".
wl_popup_geometry() {
    local title x y w h above focused showing
    while read -r title x y w h above focused showing; do
        [[ $above == true && $showing == true ]] && { echo "$x $y $w $h"; return 0; }
    done < <(wl_windows)
    return 1
}
wl_popup_shown() { wl_popup_geometry >/dev/null; }
wl_panel_shown() { [[ $(wl_windows) == *Talvo* ]]; }
wl_focus_is() { [[ $(wl_focus_pid) == "$1" ]]; }

# wl_blend_ok SHOT BEFORE PICTURE X Y DX DY OPACITY: the screen pixel at
# (X+DX, Y+DY) is the picture's pixel at (DX, DY) laid over the screen
# before at the given opacity, not the picture alone.
wl_blend_ok() {
    local shot=$1 before=$2 picture=$3 x=$4 y=$5 dx=$6 dy=$7 opacity=$8
    local got back pic
    got=$(pixel_rgb "$shot" $((x + dx)) $((y + dy)))
    back=$(pixel_rgb "$before" $((x + dx)) $((y + dy)))
    pic=$(pixel_rgb "$picture" "$dx" "$dy")
    python3 - "$got" "$back" "$pic" "$opacity" <<'PY' || fail "popup pixel ($dx, $dy) should be the picture ($pic) at $opacity % over the screen ($back), is $got"
import sys
got, back, pic = ([int(v) for v in a.split()] for a in sys.argv[1:4])
a = int(sys.argv[4]) / 100
want = [a * p + (1 - a) * b for p, b in zip(pic, back)]
close = all(abs(g - w) <= 24 for g, w in zip(got, want))
opaque = all(abs(g - p) <= 8 for g, p in zip(got, pic))
sys.exit(0 if close and not opaque else 1)
PY
}

# Motion every 8 s, alerts 5 s long: the whole round of checks.
wl_check_alerts() {
    local script=$DT_TMP/steps.txt steps=() i
    for i in $(seq 20); do steps+=("7 quiet" "1 2000"); done
    sim_script "$script" "${steps[@]}" "1 quiet"
    chmod 644 "$script"
    local opacity=60
    app_settings alertHoldWindow=1 popupDisplayTime=5 popupOpacity=$opacity
    wl_app_start KESTRIN_SIM_SCRIPT="$script"

    # The platform: XWayland, said once.
    local said="Wayland session: running through XWayland (xcb), so the popup keeps its corner, shape, stay-on-top and no-focus"
    wait_for "$DT_TIMEOUT" "the app to say which platform it chose" grep -aqxF "$said" "$APP_LOG"
    wait_for "$DT_TIMEOUT" "the app's StatusNotifierItem at the watcher (items: $(wl_tray_items))" wl_app_tray_registered

    # A text client in front, typed into while the popup shows; once the
    # panel is up, which would take the focus when it maps.
    wait_for "$DT_TIMEOUT" "the panel window under the desktop" wl_panel_shown
    wl_mkdir "$WL_DIR/xev"
    local xevlog=$WL_DIR/xev/xev.log
    wl_spawn "$xevlog" xev -event keyboard
    local xev=$DT_LAST_PID
    wait_for "$DT_TIMEOUT" "the xev window under the shell" wl_activate_pid "$xev"
    wait_for "$DT_TIMEOUT" "xev to have the focus" wl_focus_is "$xev"

    # Before the next alert: the screen without the popup.
    wait_for 30 "the popup of an earlier alert to close" not wl_popup_shown
    wl_screenshot wayland-$WL_DESKTOP-before
    wait_for 30 "motion to raise the popup" wl_popup_shown
    local geo x y w h ax ay aw ah
    geo=$(wl_popup_geometry)
    read -r x y w h <<<"$geo"
    read -r ax ay aw ah < <(wl_workarea)
    # Picture 0 at 20 % of the free height, bottom right of the free area.
    ((h == ah / 5 && x + w == ax + aw && y + h == ay + ah)) ||
        fail "the popup should sit at the bottom right of the work area $ax $ay $aw $ah with height $((ah / 5)); it is at $geo"
    ((w >= h * 684 / 528 - 2 && w <= h * 684 / 528 + 2)) || fail "the popup's width $w does not follow the picture's shape (height $h)"
    wl_focus_is "$xev" || fail "the popup took the focus from xev (focus: pid $(wl_focus_pid); the app's windows: $(wl_windows | tr '\n' ';'))"
    wl_as xdotool type --delay 20 kestrin
    wl_screenshot wayland-$WL_DESKTOP-popup
    wl_popup_shown || fail "the popup closed before its screenshot"
    convert "$ARTIFACTS/wayland-$WL_DESKTOP-popup.png" -crop "$((w + 200))x$((h + 200))+$((x - 200))+$((y - 200))" +repage \
        "$ARTIFACTS/wayland-$WL_DESKTOP-popup-corner.png"
    convert "$DT_SOURCE_DIR/resources/images/talvo.png" -resize "${w}x${h}!" "$DT_TMP/picture.png"
    # The red ALERT button and the grey card, both inside the picture's shape.
    wl_blend_ok "$ARTIFACTS/wayland-$WL_DESKTOP-popup.png" "$ARTIFACTS/wayland-$WL_DESKTOP-before.png" \
        "$DT_TMP/picture.png" "$x" "$y" $((w / 2)) $((h * 400 / 528)) $opacity
    wl_blend_ok "$ARTIFACTS/wayland-$WL_DESKTOP-popup.png" "$ARTIFACTS/wayland-$WL_DESKTOP-before.png" \
        "$DT_TMP/picture.png" "$x" "$y" $((w * 40 / 684)) $((h * 264 / 528)) $opacity
    wait_for "$DT_TIMEOUT" "the typed text to reach xev" grep -aq 'keysym 0x6e, n' "$xevlog"
    for i in k e s t r i n; do
        grep -aq "keysym 0x$(printf '%x' "'$i"), $i" "$xevlog" || fail "xev lost the typed '$i' while the popup showed"
    done
    wl_focus_is "$xev" || fail "xev lost the focus while the popup showed"

    # Full screen (an X client): no popup, the message reaches the server.
    local monitorlog=$WL_DIR/notify.log
    wl_spawn "$monitorlog" dbus-monitor --session "interface='org.freedesktop.Notifications',member='Notify'"
    wait_for "$DT_TIMEOUT" "dbus-monitor to listen" test -s "$monitorlog"
    wl_as wmctrl -F -r "Event Tester" -b add,fullscreen || fail "wmctrl could not make xev full screen"
    wait_for "$DT_TIMEOUT" "xev to be full screen" wl_is_fullscreen_pid "$xev"
    wait_for 30 "the popup of an earlier alert to close" not wl_popup_shown
    local notified=0 deadline=$((SECONDS + 40))
    until grep -aq '"Motion Alert!"' "$monitorlog"; do
        wl_popup_shown && fail "a popup showed over the full-screen xev"
        ((SECONDS < deadline)) || fail "no Notify with \"Motion Alert!\" reached the session bus over the full-screen xev"
        sleep 0.2
    done
    grep -aqxF 'Full Screen or Maximized Window In Play' "$APP_LOG" ||
        fail "the app should log \"Full Screen or Maximized Window In Play\""
    wl_screenshot wayland-$WL_DESKTOP-fullscreen-message
    app_running || fail "the app ended during the checks"
    (($(wl_log_count "$said") == 1)) || fail "the platform line should be written once, is there $(wl_log_count "$said") times"
    dt_log "Wayland ($WL_DESKTOP) checks passed"
}
