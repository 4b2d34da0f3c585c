# shellcheck shell=bash
# Wayland desktops for the desktop tests: GNOME Shell headless (with its
# notification server and the AppIndicator extension), KDE Plasma on
# kwin_wayland (plasmashell, kded5) and sway (swaybar, mako). Built on desktop-env.sh, whose process
# bookkeeping, clean-up, waiting and settings helpers it uses.
#
# These compositors refuse to run as root, so everything of the session
# (buses, compositor, shell, the app, the tools that talk to them) runs as
# a throwaway user made here ("kestrin-wl"), or as the caller where that is
# not root.
#
# Usage in a test script:
#   source "$(dirname "$0")/lib/wayland-env.sh" "$@"
#   wayland_start gnome|plasma|sway
#   wl_app_start [VAR=value...]
#   wl_popup_geometry        # "X Y W H" of the shown popup, read through the shell / KWin

# shellcheck source=desktop-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop-env.sh" "$@"

WL_USER_NAME=kestrin-wl
# The D-Bus services of a GNOME session: the shell's notification server,
# Nautilus (the file manager), dconf and GVfs. Plasma's are the X11
# desktop's (DT_SERVICES_PLASMA).
WL_SERVICES_GNOME=(org.gnome.Shell.Notifications org.freedesktop.FileManager1 org.gnome.Nautilus
    ca.desrt.dconf org.gtk.vfs.Daemon org.gtk.vfs.Metadata)
# sway's session: mako (notifications) and, as sway has no file manager of
# its own, Thunar's, with what it needs.
WL_SERVICES_SWAY=(fr.emersion.mako org.xfce.Thunar.FileManager1 org.xfce.FileManager org.xfce.Thunar
    org.xfce.Xfconf ca.desrt.dconf org.gtk.vfs.Daemon org.gtk.vfs.Metadata)
WL_SERVICES=()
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
WL_AS=()
wl_prepare_user() {
    if [[ $(id -u) -ne 0 ]]; then
        WL_USER=$(id -un)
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
    # The X servers' socket folder, as a system makes it: XWayland started
    # as the first X server of a fresh machine would otherwise make it the
    # user's, mode 755, which mutter then refuses.
    install -d -m 1777 -o root -g root /tmp/.X11-unix || fail "could not ready /tmp/.X11-unix"
    WL_USER=$WL_USER_NAME
    WL_AS=(setpriv --reuid="$WL_USER" --regid="$(id -g "$WL_USER")" --init-groups --)
}

# wl_as COMMAND...: runs a program as the session's user. The session's
# variables are exported in this shell, so its programs see them.
wl_as() {
    if ((${#WL_AS[@]})); then "${WL_AS[@]}" "$@"; else command "$@"; fi
}

# Everything the harness starts belongs to the session: dt_spawn (and so
# the bus, monitor and app helpers of desktop-env.sh) runs it as the
# session's user, and the bus tools those helpers call do too.
eval "$(declare -f dt_spawn | sed '1s/^dt_spawn/dt_spawn_as_caller/')"
dt_spawn() { dt_spawn_as_caller "$1" "${WL_AS[@]}" "${@:2}"; }
gdbus() { wl_as gdbus "$@"; }
pulseaudio() { wl_as pulseaudio "$@"; }
# KWin's XWayland lets in local clients of the session's user only.
xdotool() { wl_as xdotool "$@"; }
xwininfo() { wl_as xwininfo "$@"; }
xprop() { wl_as xprop "$@"; }
xrdb() { wl_as xrdb "$@"; }
dt_session_dirs() { wl_mkdir "$@"; }

# A failure also names what the desktop showed at that moment.
eval "$(declare -f fail | sed '1s/^fail/wl_fail_plain/')"
fail() {
    if [[ -n "$WL_DESKTOP" && -z "${WL_FAILING:-}" ]]; then
        WL_FAILING=1
        echo "  the app's windows (title x y w h above focused shown): $(wl_windows 2>/dev/null | tr '\n' ';')" >&2
        echo "  focus: $(wl_focus_title 2>/dev/null) (pid $(wl_focus_pid 2>/dev/null))" >&2
        [[ -z "${DISPLAY:-}" ]] || echo "  X active window: $(wl_as xprop -root _NET_ACTIVE_WINDOW 2>/dev/null)" >&2
    fi
    wl_fail_plain "$@"
}
gsettings() { wl_as gsettings "$@"; }

# Folders the session writes to (logs, captures) belong to its user.
wl_mkdir() {
    mkdir -p "$@"
    [[ -z "${WL_USER:-}" || $(id -u) -ne 0 ]] || chown "$WL_USER" "$@"
}

# Is an item of the app registered with the StatusNotifierWatcher?
wl_app_tray_registered() { dt_sni_item_of "$APP_PID" >/dev/null; }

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
    export HOME=$WL_DIR/home USER=$WL_USER LOGNAME=$WL_USER XDG_CONFIG_HOME=$WL_DIR/config \
        XDG_DATA_HOME=$WL_DIR/data XDG_CACHE_HOME=$WL_DIR/cache XDG_RUNTIME_DIR=$WL_DIR/run \
        XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1
    unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
    # The app's own settings, data and runtime folders, its user's.
    wl_mkdir "$APP_HOME" "$APP_CONFIG" "$APP_DATA" "$APP_RUNTIME"
    # The program laid out as installed with the test hook library
    # (tests/hooklib/CMakeLists.txt).
    WL_HOOKED=$DT_BINARY_DIR/tests/hooklib/program
    [[ -x $WL_HOOKED/kestrin-control ]] || fail "the program with the test hook library is missing from $WL_HOOKED (build first)"
    if ! wl_as test -x "$KESTRIN_BIN" -a -r "$DT_BINARY_DIR/libkestrin-simsensor.so" \
        -a -r "$DT_SOURCE_DIR/scripts/run-simulated.sh" -a -x "$WL_HOOKED/kestrin-control"; then
        # A checkout the user cannot reach (in root's home): the app, the
        # simulated sensor, the hooked layout and the runner, copied where
        # it can.
        local copy=$WL_DIR/copy
        mkdir -p "$copy/build" "$copy/source/scripts"
        cp "$KESTRIN_BIN" "$DT_BINARY_DIR/libkestrin-simsensor.so" "$copy/build/"
        cp -rL "$WL_HOOKED/.." "$copy/hooked"
        cp "$DT_SOURCE_DIR/scripts/run-simulated.sh" "$copy/source/scripts/"
        cp -r "$DT_SOURCE_DIR/resources" "$copy/source/"
        chmod -R a+rX "$copy"
        DT_BINARY_DIR=$copy/build
        DT_SOURCE_DIR=$copy/source
        WL_HOOKED=$copy/hooked/$(basename "$(readlink -f "$WL_HOOKED")")
    fi
    dt_system_bus_start
    # Services the session bus starts on demand inherit its environment:
    # the session's folders and variables are in place by now. The bus
    # offers the desktop's own services only (WL_SERVICES), as a real
    # session of it does, whatever else is installed.
    dt_session_bus_start "${WL_SERVICES[@]}"
    # The sound server with the null sink the chime is heard in.
    dt_start_pulse
}

# ---------------------------------------------------------------- GNOME

WL_GNOME_LOOK=kestrin-look@tests.kestrin
wl_start_gnome() {
    [[ -d /usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com ]] || {
        echo "SKIP: the AppIndicator extension is not installed; 'scripts/deps.sh test' installs it" >&2
        exit 77
    }
    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome
    WL_SERVICES=("${WL_SERVICES_GNOME[@]}")
    wl_common_prepare gnome-shell gsettings Xwayland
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
    gsettings set org.gnome.shell enabled-extensions \
        "['ubuntu-appindicators@ubuntu.com', '$WL_GNOME_LOOK']" || fail "gsettings could not enable the extensions"
    gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
    WL_COMPOSITOR_LOG=$WL_DIR/gnome-shell.log
    dt_spawn "$WL_COMPOSITOR_LOG" gnome-shell --headless --wayland --virtual-monitor ${SCREEN_W}x${SCREEN_H} \
        --wayland-display=wayland-kestrin
    WL_COMPOSITOR_PID=$DT_LAST_PID
    wait_for "$DT_TIMEOUT" "gnome-shell to name its X display" grep -aq 'Using public X11 display' "$WL_COMPOSITOR_LOG"
    local display
    display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$WL_COMPOSITOR_LOG" | head -n 1)
    wait_for "$DT_TIMEOUT" "mutter's XWayland cookie" wl_xauth_file
    # The app keeps a runtime folder of its own: the display by its path.
    export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/wayland-kestrin DISPLAY=$display XAUTHORITY
    XAUTHORITY=$(wl_xauth_file)
    wl_activation_environment
    wait_for "$DT_TIMEOUT" "the shell's Eval interface (the test extension)" wl_gnome_eval_works
    dt_wait_sni_host
    dt_wait_notification_server gjs
    # The shell starts in the overview; a session shows the desktop. On a
    # slow machine the start-up animation can open it again after a first
    # hide, so it is closed until it stays closed.
    wait_for "$DT_TIMEOUT" "the overview to close" wl_gnome_close_overview
    dt_log "GNOME Shell on wayland-kestrin, XWayland on $display"
}

# What the session bus starts on demand (the file manager) finds the
# displays, as a session manager tells its bus once the compositor is up.
wl_activation_environment() {
    local vars="{'WAYLAND_DISPLAY': $(wl_gvariant_string "$WAYLAND_DISPLAY"), 'DISPLAY': $(wl_gvariant_string "${DISPLAY:-}")"
    [[ -z "${XAUTHORITY:-}" ]] || vars+=", 'XAUTHORITY': $(wl_gvariant_string "$XAUTHORITY")"
    dt_bus_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.UpdateActivationEnvironment \
        "$vars}" >/dev/null || fail "the session bus did not take the displays for what it starts"
}

wl_xauth_file() {
    local f
    for f in "$WL_DIR"/run/.mutter-Xwaylandauth.*; do
        [[ -e $f ]] && { echo "$f"; return 0; }
    done
    return 1
}

# gdbus reads its arguments as GVariant text: a string goes in quoted.
wl_gvariant_string() {
    local s=${1//\\/\\\\}
    s=${s//\'/\\\'}
    printf "'%s'" "$s"
}

# wl_eval JS: runs JavaScript in the shell; prints its result, a string
# (use values without quotes or backslashes).
wl_eval() {
    local out
    out=$(dt_bus_call org.gnome.Shell /org/gnome/Shell org.gnome.Shell.Eval "$(wl_gvariant_string "$1")" 2>/dev/null) || return 1
    [[ $out == "(true, "* ]] || return 1
    out=${out#"(true, '"}
    out=${out%"')"}
    out=${out#\"}
    echo "${out%\"}"
}
wl_gnome_eval_works() { [[ $(wl_eval '"yes"') == yes ]]; }
wl_gnome_close_overview() {
    local js='if (Main.overview.visible) Main.overview.hide();'
    js+=' String(Boolean(Main.layoutManager._startingUp || Main.overview.visible))'
    [[ $(wl_eval "$js") == false ]]
}

# The shell's view of the app's windows, one a line:
# "TITLE-WORD X Y W H above focused" for windows of the app's process.
wl_gnome_windows() {
    wl_eval "global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() == $APP_PID).map(w => { const r = w.get_frame_rect(); return [w.get_title().split(' ')[0], r.x, r.y, r.width, r.height, w.is_above(), w.has_focus(), w.showing_on_its_workspace()].join(' '); }).join('|')" |
        tr '|' '\n'
}

wl_gnome_workarea() {
    wl_eval 'const a = Main.layoutManager.getWorkAreaForMonitor(Main.layoutManager.primaryIndex); [a.x, a.y, a.width, a.height].join(" ")'
}

wl_gnome_focus_pid() { wl_eval 'String(global.display.focus_window ? global.display.focus_window.get_pid() : 0)'; }
wl_gnome_focus_title() { wl_eval 'global.display.focus_window ? global.display.focus_window.get_title() : ""'; }

# wl_gnome_screenshot NAME: the whole screen into ARTIFACTS/NAME.png.
wl_gnome_screenshot() {
    local shot=$WL_DIR/shots/$1.png
    rm -f "$shot"
    dt_bus_call org.gnome.Shell.Screenshot /org/gnome/Shell/Screenshot org.gnome.Shell.Screenshot.Screenshot \
        false false "$shot" >/dev/null || fail "the shell took no screenshot for $1"
    wait_for "$DT_TIMEOUT" "the screenshot $shot" test -s "$shot"
    cp "$shot" "$ARTIFACTS/$1.png"
    dt_log "screenshot $ARTIFACTS/$1.png"
}

# ---------------------------------------------------------------- both

# wayland_start gnome|plasma|sway
wayland_start() {
    WL_DESKTOP=$1
    # The tray helpers of desktop-env.sh take the StatusNotifierItem way.
    DT_DESKTOP=$1-wayland
    case $1 in
        gnome) wl_start_gnome ;;
        plasma) wl_start_plasma ;;
        sway) wl_start_sway ;;
        *) echo "wayland_start: unknown desktop $1" >&2; exit 2 ;;
    esac
}

# wl_app_start [VAR=value...]: app_start in the session, as its user.
# Nothing names QT_QPA_PLATFORM: the app chooses.
wl_app_start() {
    ((${#WL_AS[@]} == 0)) || chown -R "$WL_USER" "$APP_HOME"
    app_start "$@"
}

# The tray menu's "&Quit" (dbusmenu, as the tray host clicks) ends the app
# with code 0.
wl_app_quit() {
    tray_menu_choose Quit
    app_wait_exit
    [[ $APP_STATUS == 0 ]] || fail "\"&Quit\" should end the app with code 0, got $APP_STATUS"
}

# What a native run (no XWayland) says, once each: the platform and its
# limits.
WL_NATIVE_SAID="Wayland session without XWayland: running as a native Wayland client"
WL_NATIVE_LIMITS="Native Wayland limits: the compositor places the popup (not in its corner), need not keep it on top and may give it the keyboard focus; the full-screen test and the window switch use only what the desktop offers over D-Bus"
wl_native_said_once() {
    (($(wl_log_count "$WL_NATIVE_SAID") == 1 && $(wl_log_count "$WL_NATIVE_LIMITS") == 1)) ||
        fail "the native platform and its limits should be said once each"
}

# The output of the app's latest run.
wl_run_log() { awk -v run="--- run $APP_RUNS" '$0 == run { on = 1; next } on' "$APP_LOG"; }

# wl_log_count TEXT: how many lines of the app's output are exactly TEXT.
wl_log_count() { grep -acxF -- "$1" "$APP_LOG" || true; }

# Activates the window of the given title through the shell.
wl_gnome_activate_title() {
    [[ $(wl_eval "const w = global.get_window_actors().map(a => a.meta_window).find(w => w.get_title() == '$1'); if (w) w.activate(global.get_current_time()); String(!!w)") == true ]]
}
wl_gnome_fullscreen_title() {
    wl_eval "String(global.get_window_actors().map(a => a.meta_window).some(w => w.get_title() == '$1' && w.is_fullscreen()))"
}

# The shell shows the message as a banner over the full-screen window.
wl_gnome_banner() { wl_eval 'const n = Main.messageTray._notification; n ? n.title + ": " + n.bannerBodyText : "none"'; }
wl_gnome_banner_is_ours() {
    # A banner of the shell's own (without a display manager it says the
    # screen cannot be locked, whenever its start gets round to it) is
    # dismissed: it would stand in front of the one under test.
    wl_eval 'const n = Main.messageTray._notification; if (n && n.title != "Talvo Kestrin") n.destroy(); ""' >/dev/null
    [[ $(wl_gnome_banner) == "Talvo Kestrin: Motion Alert!" ]]
}
wl_gnome_banner_check() {
    wait_for "$DT_TIMEOUT" "the shell to show \"Talvo Kestrin: Motion Alert!\" as a banner (shows: $(wl_gnome_banner))" \
        wl_gnome_banner_is_ours
}

# ------------------------------------------------- the checks on both desktops

# The desktop's view, through the shell (GNOME) or KWin (Plasma).
wl_windows() { "wl_${WL_DESKTOP}_windows"; }
wl_workarea() { "wl_${WL_DESKTOP}_workarea"; }
wl_focus_pid() { "wl_${WL_DESKTOP}_focus_pid"; }
wl_screenshot() { "wl_${WL_DESKTOP}_screenshot" "$@"; }
wl_focus_title() { "wl_${WL_DESKTOP}_focus_title"; }
wl_activate_title() { "wl_${WL_DESKTOP}_activate_title" "$@"; }
wl_is_fullscreen_title() { [[ $("wl_${WL_DESKTOP}_fullscreen_title" "$1") == true ]]; }

# The shown popup: the app's window kept above, as "X Y W H FOCUSED".
wl_popup_state() {
    local title x y w h above focused showing
    while read -r title x y w h above focused showing; do
        [[ $above == true && $showing == true ]] && { echo "$x $y $w $h $focused"; return 0; }
    done < <(wl_windows)
    return 1
}
wl_popup_geometry() {
    local state
    state=$(wl_popup_state) || return 1
    echo "${state% *}"
}
wl_popup_shown() { wl_popup_state >/dev/null; }
wl_popup_focused() { [[ $(wl_popup_state) == *" true" ]]; }
wl_panel_shown() { [[ $(wl_windows) == *Talvo* ]]; }
wl_title_hidden() { "wl_${WL_DESKTOP}_title_hidden" "$1"; }
# The window switch minimises the windows on KWin.
wl_plasma_title_hidden() {
    [[ $(wl_kwin "return workspace.clientList().some(c => c.caption == '$1' && c.minimized);") == true ]]
}
wl_gnome_title_hidden() {
    [[ $(wl_eval "String(global.get_window_actors().map(a => a.meta_window).some(w => w.get_title() == '$1' && !w.showing_on_its_workspace()))") == true ]]
}
wl_focus_is() { [[ $(wl_focus_title) == "$1" ]]; }
# Activates the window of that title until it has the focus (a busy
# desktop may pass over a request).
wl_focus_on() { wl_focus_is "$1" || { wl_activate_title "$1" && wl_focus_is "$1"; }; }

# wl_popup_picture W H: picture 0 at the popup's size, in DT_TMP/picture.png.
wl_popup_picture() {
    convert "$DT_SOURCE_DIR/resources/images/talvo.png" -resize "$1x$2!" "$DT_TMP/picture.png"
}

# wl_popup_looks_right SHOT BEFORE X Y W H OPACITY: the popup of picture 0
# at (X, Y), W x H, on SHOT is the picture at OPACITY % over the screen
# BEFORE it showed, and cut to the picture's shape.
wl_popup_looks_right() {
    local shot=$1 before=$2 x=$3 y=$4 w=$5 h=$6 opacity=$7 corner dx dy
    wl_popup_picture "$w" "$h"
    # The red ALERT button and the grey card, both inside the picture's shape.
    wl_blend_ok "$shot" "$before" "$DT_TMP/picture.png" "$x" "$y" $((w / 2)) $((h * 400 / 528)) "$opacity"
    wl_blend_ok "$shot" "$before" "$DT_TMP/picture.png" "$x" "$y" $((w * 40 / 684)) $((h * 264 / 528)) "$opacity"
    # The picture's transparent corners show the screen behind.
    for corner in "1 1" "$((w - 2)) 1" "1 $((h - 2))" "$((w - 2)) $((h - 2))"; do
        read -r dx dy <<<"$corner"
        [[ $(pixel_rgb "$shot" $((x + dx)) $((y + dy))) == "$(pixel_rgb "$before" $((x + dx)) $((y + dy)))" ]] ||
            fail "the popup's corner ($dx, $dy) should show the screen behind it (the picture is transparent there)"
    done
}

# wl_shot_differs NAME X Y REFERENCE RX RY: takes the screen as
# ARTIFACTS/NAME.png; its pixel (X, Y) differs from REFERENCE's (RX, RY).
wl_shot_differs() {
    wl_screenshot "$1" >/dev/null
    [[ $(pixel_rgb "$ARTIFACTS/$1.png" "$2" "$3") != "$(pixel_rgb "$4" "$5" "$6")" ]]
}

# wl_blend_ok SHOT BEFORE PICTURE X Y DX DY OPACITY: the screen pixel at
# (X+DX, Y+DY) is the picture's pixel at (DX, DY) laid over the screen
# before at the given opacity, not the picture alone.
wl_blend_ok() { wl_blends "$@" || fail "$WL_BLEND_SEEN"; }
# wl_blends: the same test, quiet; WL_BLEND_SEEN says what was seen.
wl_blends() {
    local shot=$1 before=$2 picture=$3 x=$4 y=$5 dx=$6 dy=$7 opacity=$8
    local got back pic
    got=$(pixel_rgb "$shot" $((x + dx)) $((y + dy)))
    back=$(pixel_rgb "$before" $((x + dx)) $((y + dy)))
    pic=$(pixel_rgb "$picture" "$dx" "$dy")
    WL_BLEND_SEEN="popup pixel ($dx, $dy) should be the picture ($pic) at $opacity % over the screen ($back), is $got"
    python3 - "$got" "$back" "$pic" "$opacity" <<'PY'
import sys
got, back, pic = ([int(v) for v in a.split()] for a in sys.argv[1:4])
a = int(sys.argv[4]) / 100
want = [a * p + (1 - a) * b for p, b in zip(pic, back)]
close = all(abs(g - w) <= 24 for g, w in zip(got, want))
opaque = all(abs(g - p) <= 8 for g, p in zip(got, pic))
sys.exit(0 if close and not opaque else 1)
PY
}

# wl_hooked NAME HOOKLOG: the overlay hook was handed the process NAME of
# the full-screen window, and released after the popup's visible time.
wl_hooked() {
    wait_for "$DT_TIMEOUT" "the hook library to receive HookIntoProcess $1 (log: $(tr '\n' ';' <"$2"))" \
        grep -aqxF "HookIntoProcess $1" "$2"
    wait_for "$DT_TIMEOUT" "the hook to be released after the visible time (UnhookFromProcess $1)" \
        grep -aqxF "UnhookFromProcess $1" "$2"
}

# A Wayland-native application full screen, as a video player would be:
# a GTK window on the Wayland display, never through XWayland.
WL_FULLSCREEN_CLIENT="Kestrin full-screen client"
wl_fullscreen_wayland_client() {
    local script=$WL_DIR/fullscreen-client.py
    cat >"$script" <<EOF
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="$WL_FULLSCREEN_CLIENT")
window.connect("destroy", Gtk.main_quit)
window.fullscreen()
window.show_all()
Gtk.main()
EOF
    chmod 644 "$script"
    GDK_BACKEND=wayland dt_spawn "$WL_DIR/fullscreen-client.log" /usr/bin/python3 "$script"
    WL_FULLSCREEN_PID=$DT_LAST_PID
}

# Motion every 8 s, alerts 5 s long: the whole round of checks.
wl_check_alerts() {
    local script=$DT_TMP/steps.txt steps=() i
    for i in $(seq 20); do steps+=("7 quiet" "1 2000"); done
    sim_script "$script" "${steps[@]}" "1 quiet"
    chmod 644 "$script"
    local opacity=60
    app_settings alertHoldWindow=1 popupDisplayTime=5 popupOpacity=$opacity
    # The overlay hook is the test library, which logs its calls.
    local hooklog=$WL_DIR/xev/hook.log
    wl_mkdir "$WL_DIR/xev"
    wl_as touch "$hooklog"
    wl_app_start KESTRIN_SIM_SCRIPT="$script" KESTRIN_BUILD_DIR="$WL_HOOKED" KESTRIN_HOOK_LOG="$hooklog"

    # The platform: XWayland, said once.
    local said="Wayland session: running through XWayland (xcb), so the popup keeps its corner, shape, stay-on-top and no-focus"
    wait_for "$DT_TIMEOUT" "the app to say which platform it chose" grep -aqxF "$said" "$APP_LOG"
    wait_for "$DT_TIMEOUT" "the app's StatusNotifierItem at the watcher (items: $(dt_sni_items | tr "\n" " "))" wl_app_tray_registered

    # A text client in front, typed into while the popup shows; once the
    # panel is up, which would take the focus when it maps.
    wait_for "$DT_TIMEOUT" "the panel window under the desktop" wl_panel_shown
    [[ $WL_DESKTOP != plasma || $(wl_plasma_window_kinds) == x11 ]] ||
        fail "through XWayland the app's windows should be X clients, are: $(wl_plasma_window_kinds)"
    [[ $(grep -a -m1 '^HookLib?' "$APP_LOG") == "HookLib?  true" ]] ||
        fail "the app should have loaded the test hook library: $(grep -a -m1 '^HookLib?' "$APP_LOG")"
    local xevlog=$WL_DIR/xev/xev.log
    dt_spawn "$xevlog" xev -event keyboard
    local xev=$DT_LAST_PID
    local tester="Event Tester"
    wait_for "$DT_TIMEOUT" "the xev window under the desktop" wl_activate_title "$tester"
    wait_for "$DT_TIMEOUT" "xev to have the focus" wl_focus_on "$tester"

    # Before the next alert: the screen without the popup.
    wait_for 30 "the popup of an earlier alert to close" not wl_popup_shown
    wl_screenshot wayland-$WL_DESKTOP-before
    wait_for 30 "motion to raise the popup" wl_popup_shown
    local geo x y w h ax ay aw ah dx dy
    geo=$(wl_popup_geometry)
    read -r x y w h <<<"$geo"
    read -r ax ay aw ah < <(wl_workarea)
    # Picture 0 at 20 % of the free height, bottom right of the free area.
    ((h == ah / 5 && x + w == ax + aw && y + h == ay + ah)) ||
        fail "the popup should sit at the bottom right of the work area $ax $ay $aw $ah with height $((ah / 5)); it is at $geo"
    ((w >= h * 684 / 528 - 2 && w <= h * 684 / 528 + 2)) || fail "the popup's width $w does not follow the picture's shape (height $h)"
    wl_focus_is "$tester" || fail "the popup took the focus from xev (focus: $(wl_focus_title))"
    wl_as xdotool type --delay 20 kestrin
    # Mapped comes before drawn (and a desktop may fade a window in): the
    # screen is taken until the popup's middle is drawn at its opacity.
    wl_popup_picture "$w" "$h"
    wl_popup_drawn() {
        wl_screenshot wayland-$WL_DESKTOP-popup >/dev/null
        wl_blends "$ARTIFACTS/wayland-$WL_DESKTOP-popup.png" "$ARTIFACTS/wayland-$WL_DESKTOP-before.png" \
            "$DT_TMP/picture.png" "$x" "$y" $((w / 2)) $((h * 400 / 528)) $opacity
    }
    wait_for 4 "the popup to be drawn on the screen at $opacity %" wl_popup_drawn
    wl_popup_shown || fail "the popup closed before its screenshot"
    convert "$ARTIFACTS/wayland-$WL_DESKTOP-popup.png" -crop "$((w + 200))x$((h + 200))+$((x - 200))+$((y - 200))" +repage \
        "$ARTIFACTS/wayland-$WL_DESKTOP-popup-corner.png"
    wl_popup_looks_right "$ARTIFACTS/wayland-$WL_DESKTOP-popup.png" "$ARTIFACTS/wayland-$WL_DESKTOP-before.png" \
        "$x" "$y" "$w" "$h" $opacity
    dt_log "popup at $geo in the work area $ax $ay $aw $ah"
    wait_for "$DT_TIMEOUT" "the typed text to reach xev" grep -aq 'keysym 0x6e, n' "$xevlog"
    for i in k e s t r i n; do
        grep -aq "keysym 0x$(printf '%x' "'$i"), $i" "$xevlog" || fail "xev lost the typed '$i' while the popup showed"
    done
    wl_focus_is "$tester" || fail "xev lost the focus while the popup showed (focus: $(wl_focus_title))"

    # Full screen (an X client): no popup, the message reaches the server.
    bus_monitor
    wl_as wmctrl -F -r "$tester" -b add,fullscreen || fail "wmctrl could not make xev full screen"
    wait_for "$DT_TIMEOUT" "xev to be full screen" wl_is_fullscreen_title "$tester"
    wait_for 30 "the popup of an earlier alert to close" not wl_popup_shown
    local deadline=$((SECONDS + 40))
    until [[ -n $(bus_notify_call "Motion Alert!") ]]; do
        wl_popup_shown && fail "a popup showed over the full-screen xev"
        ((SECONDS < deadline)) || fail "no Notify with \"Motion Alert!\" reached the session bus over the full-screen xev"
        sleep 0.2
    done
    grep -aA1 'string "urgency"' <<<"$(bus_notify_call "Motion Alert!")" | grep -aq 'byte 2' ||
        fail "the notification over full screen should have urgency 2: $(bus_notify_call "Motion Alert!" | tr '\n' ' ' | cut -c1-600)"
    grep -aqxF 'Full Screen or Maximized Window In Play' "$APP_LOG" ||
        fail "the app should log \"Full Screen or Maximized Window In Play\""
    wl_hooked xev "$hooklog"
    "wl_${WL_DESKTOP}_banner_check"
    wl_screenshot wayland-$WL_DESKTOP-fullscreen-message
    kill -TERM "$xev"
    wait_for "$DT_TIMEOUT" "xev to go" not wl_activate_title "$tester"

    # Full screen (a Wayland client): KWin tells; GNOME tells nobody.
    local wterm=$WL_FULLSCREEN_CLIENT
    wl_fullscreen_wayland_client
    wait_for "$DT_TIMEOUT" "the GTK client under the desktop" wl_activate_title "$wterm"
    wait_for "$DT_TIMEOUT" "the GTK client to be full screen" wl_is_fullscreen_title "$wterm"
    wait_for 30 "the popup of an earlier alert to close" not wl_popup_shown
    local notified
    notified=$(dt_monitor_calls "$BUS_MONITOR" org.freedesktop.Notifications Notify | grep -ac '"Motion Alert!"' || true)
    if [[ $WL_DESKTOP == plasma ]]; then
        deadline=$((SECONDS + 40))
        until (($(dt_monitor_calls "$BUS_MONITOR" org.freedesktop.Notifications Notify | grep -ac '"Motion Alert!"' || true) > notified)); do
            wl_popup_shown && fail "a popup showed over the full-screen GTK client (a Wayland client)"
            ((SECONDS < deadline)) || fail "no Notify with \"Motion Alert!\" over the full-screen GTK client"
            sleep 0.2
        done
        grep -aqxF 'Full-screen test: the active window as KWin reports it' "$APP_LOG" ||
            fail "the app should say that KWin reports the active window"
        # KWin names the Wayland client's process to the hook too.
        wl_hooked "$(basename "$(readlink "/proc/$WL_FULLSCREEN_PID/exe")")" "$hooklog"
    else
        wait_for 30 "the popup over the full-screen GTK client (GNOME tells no client of Wayland windows)" wl_popup_shown
        # In front of it, not stacked below: the popup's middle is not the
        # client's plain background, as in the screen's top left corner.
        read -r x y w h < <(wl_popup_geometry)
        local shot=wayland-$WL_DESKTOP-fullscreen-wayland-client
        wait_for 4 "the popup to be seen over the full-screen GTK client" wl_shot_differs \
            "$shot" $((x + w / 2)) $((y + h * 400 / 528)) "$ARTIFACTS/$shot.png" 10 10
        local limit="Full-screen test: this Wayland desktop shows only X11 windows (through XWayland); a full-screen Wayland window cannot be known, and the popup shows over it"
        (($(wl_log_count "$limit") == 1)) || fail "the app should say once that a full-screen Wayland window cannot be known"
    fi
    wl_screenshot wayland-$WL_DESKTOP-fullscreen-wayland-client
    dt_log "hook calls: $(sort -u "$hooklog" | tr '\n' ';')"
    app_running || fail "the app ended during the checks"
    (($(wl_log_count "$said") == 1)) || fail "the platform line should be written once, is there $(wl_log_count "$said") times"

    # The tray menu's Quit ends the app (dbusmenu, as the tray host clicks).
    wl_app_quit
    kill -TERM "$WL_FULLSCREEN_PID" 2>/dev/null || true
    wl_check_window_switch "$script"
    dt_log "Wayland ($WL_DESKTOP) checks passed"
}

# The tray and the popup, as on the X11 desktops: the tray's activation and
# its menu's "&Settings" bring back the panel Cancel hid; "Test Indicator"
# raises the round popup with the chime; a click on its transparent corner
# goes through to the window below, one on the picture hides it.
wl_check_tray_and_popup() {
    # The round red picture (2), visible 60 s: a click ends it.
    app_settings userPopupImage=2 popupDisplayTime=60 soundEnabled=true
    wl_app_start
    local win
    win=$(app_window)
    wait_for "$DT_TIMEOUT" "the app's StatusNotifierItem at the watcher" wl_app_tray_registered
    wl_panel_shot wayland-$WL_DESKTOP-panel
    local ways=("activate tray_activate" "settings tray_menu_choose Settings") row way action
    for row in "${ways[@]}"; do
        read -r way action <<<"$row"
        click_bottom_button "$win" cancel
        wait_for "$DT_TIMEOUT" "Cancel to hide the panel to the tray" not wl_panel_shown
        wl_app_tray_registered || fail "the tray item went away when the panel was hidden"
        read -ra action <<<"$action"
        "${action[@]}"
        wait_for "$DT_TIMEOUT" "the hidden panel to show again after the tray's $way" wl_panel_shown
    done

    local rec=$WL_DIR/chime.raw
    record_sink "$rec"
    loud "$rec" && fail "the sink was not silent before the alert (peak $(peak "$rec"))"
    click_test_indicator "$win"
    wait_for "$DT_TIMEOUT" "the popup after a click on \"Test Indicator\"" wl_popup_shown
    wait_for "$DT_TIMEOUT" "the chime in $SINK's monitor (peak above 3000 of 32767)" loud "$rec"
    local x y w h
    read -r x y w h < <(wl_popup_geometry)
    # A window under the popup's top left corner, told of every click.
    local below=$WL_DIR/xev/below.log
    wl_mkdir "$WL_DIR/xev"
    dt_spawn "$below" xev -event button -name kestrin-below -geometry 300x300+$((x - 100))+$((y - 100))
    local xev=$DT_LAST_PID
    wait_for "$DT_TIMEOUT" "the xev window under the popup" x_search --onlyvisible --name '^kestrin-below$'
    wait_for "$DT_TIMEOUT" "the popup to stay in front of the new window" wl_popup_shown
    wl_screenshot wayland-$WL_DESKTOP-round-popup
    wl_click_at $((x + 3)) $((y + 3))
    wait_for "$DT_TIMEOUT" "a click on the popup's transparent corner to reach the window below" \
        grep -aq '^ButtonPress' "$below"
    wl_popup_shown || fail "a click on a transparent corner of the round popup hid it"
    wl_click_at $((x + w / 2)) $((y + h / 2))
    wait_for "$DT_TIMEOUT" "a click on the picture to hide the popup" not wl_popup_shown
    (($(grep -ac '^ButtonPress' "$below") == 1)) || fail "the click on the picture went through to the window below"
    kill -TERM "$xev"
    dt_log "tray activation and \"&Settings\" show the panel; chime peak $(peak "$rec"); the popup's corner passes a click, its picture takes one"
    wl_app_quit
}

# wl_panel_shot NAME: the shown panel, as the screen has it once drawn and
# still, into ARTIFACTS/NAME.png.
wl_panel_shot() {
    local out=$ARTIFACTS/$1.png prev=$WL_DIR/shots/panel-prev.png geo
    local deadline=$((SECONDS + DT_TIMEOUT))
    rm -f "$out"
    while :; do
        [[ -e $out ]] && cp "$out" "$prev"
        "wl_${WL_DESKTOP}_clear_banners"
        geo=$(wl_windows | awk -v s="$WL_LOGICAL_SCALE" '$1 == "Talvo" && $8 == "true" && !seen { printf "%dx%d+%d+%d", $4 * s, $5 * s, $2 * s, $3 * s; seen = 1 }')
        [[ -n $geo ]] || fail "no panel shown for $1"
        wl_screenshot "$1-screen" >/dev/null
        convert "$ARTIFACTS/$1-screen.png" -crop "$geo" +repage "$out"
        if [[ -e $prev ]] && (($(colour_count "$out") > 16)) && images_equal "$prev" "$out"; then
            break
        fi
        ((SECONDS < deadline)) || fail "the panel did not settle into a drawn picture for $1"
        sleep 0.3
    done
    rm -f "$ARTIFACTS/$1-screen.png"
    dt_log "screenshot $out"
}

# At 2x, set the desktop's way, the panel is drawn at twice its size and,
# halved, looks like the 1x one (wayland-DESKTOP-panel.png, same settings).
# GNOME: the monitor's scale through mutter's DisplayConfig, which
# gsd-xsettings gives X clients as Xft.dpi 192. Plasma: the output's scale
# through kscreen-doctor, which also sets Xft.dpi 192 for X clients, as the
# display settings do.
wl_check_scale() {
    "wl_${WL_DESKTOP}_scale_2x"
    app_settings userPopupImage=2 popupDisplayTime=60 soundEnabled=true
    wl_app_start
    # Its size in the X server's pixels, the screen's own at 2x on both.
    local win
    win=$(app_window)
    panel_size_is() { [[ $(geometry "$win" | cut -d' ' -f3,4) == "$1 $2" ]]; }
    wait_for "$DT_TIMEOUT" "the panel at 2x to be 1096 x 986 (twice 548 x 493)" panel_size_is 1096 986
    wait_for "$DT_TIMEOUT" "the app's StatusNotifierItem at the watcher at 2x" wl_app_tray_registered
    local name=wayland-$WL_DESKTOP-panel
    wl_panel_shot "$name-2x"
    convert "$ARTIFACTS/$name-2x.png" -filter box -resize '548x493!' "$WL_DIR/shots/panel-2x-halved.png"
    local rmse
    rmse=$(compare -metric RMSE "$ARTIFACTS/$name.png" "$WL_DIR/shots/panel-2x-halved.png" null: 2>&1 |
        sed -n 's/.*(\(.*\)).*/\1/p') || true
    awk -v d="$rmse" 'BEGIN { exit !(d != "" && d < 0.08) }' ||
        fail "the 2x panel, halved, should look like the 1x panel (RMSE below 0.08), differs by '$rmse': see $name.png and $name-2x.png"
    dt_log "the 2x panel, halved, differs from the 1x panel by $rmse (RMSE)"
    wl_app_quit
}

wl_gnome_scale_2x() {
    local config=(org.gnome.Mutter.DisplayConfig /org/gnome/Mutter/DisplayConfig org.gnome.Mutter.DisplayConfig)
    local state serial monitor mode
    state=$(dt_bus_call "${config[@]:0:2}" "${config[2]}.GetCurrentState") || fail "mutter gave no display state"
    serial=$(sed -n 's/^(uint32 \([0-9]*\),.*/\1/p' <<<"$state")
    monitor=$(sed -n "s/^(uint32 [0-9]*, \[(('\([^']*\)'.*/\1/p" <<<"$state")
    mode=$(sed -n "s/^[^[]*\[[^[]*\[('\([^']*\)'.*/\1/p" <<<"$state")
    [[ -n $serial && -n $monitor && -n $mode ]] || fail "could not read mutter's display state: $state"
    dt_bus_call "${config[@]:0:2}" "${config[2]}.ApplyMonitorsConfig" "$serial" 1 \
        "[(0, 0, 2.0, 0, true, [('$monitor', '$mode', @a{sv} {})])]" "@a{sv} {}" >/dev/null ||
        fail "mutter did not take the scale 2 for $monitor"
    [[ -x /usr/libexec/gsd-xsettings ]] || fail "gsd-xsettings is missing; 'scripts/deps.sh test' installs it"
    dt_spawn "$WL_DIR/gsd-xsettings.log" /usr/libexec/gsd-xsettings
    wait_for "$DT_TIMEOUT" "gsd-xsettings to give X clients Xft.dpi: 192" dt_dpi_is 192
}
# Window places as the desktop reports them, times this, are the screen's
# pixels: KWin reports logical ones, which scale with the output.
WL_LOGICAL_SCALE=1
wl_plasma_scale_2x() {
    command -v kscreen-doctor >/dev/null || fail "kscreen-doctor is missing; 'scripts/deps.sh test' installs it"
    local output
    output=$(wl_as kscreen-doctor -o 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' | awk '$1 == "Output:" && !seen { print $3; seen = 1 }')
    [[ -n $output ]] || fail "kscreen-doctor lists no output"
    wl_as env QT_QPA_PLATFORM=wayland kscreen-doctor "output.$output.scale.2" >"$WL_DIR/kscreen-doctor.log" 2>&1 ||
        fail "kscreen-doctor could not set the scale 2 on $output: $(tail -n 3 "$WL_DIR/kscreen-doctor.log")"
    wait_for "$DT_TIMEOUT" "Xft.dpi: 192 for X clients" dt_dpi_is 192
    WL_LOGICAL_SCALE=2
}
# wl_click_at X Y: a click where the desktop routes its pointer's clicks.
# GNOME: a virtual pointer of the shell, so mutter picks the window under
# it (the popup's input shape included) and XWayland gets the click as
# from a mouse. Plasma: XTest through XWayland, as a pointer there would.
wl_click_at() { "wl_${WL_DESKTOP}_click_at" "$@"; }
wl_plasma_click_at() { click_at "$@"; }
WL_GNOME_POINTER='const C = imports.gi.Clutter, G = imports.gi.GLib;
if (!global.kestrinPointer)
    global.kestrinPointer = C.get_default_backend().get_default_seat().create_virtual_device(C.InputDeviceType.POINTER_DEVICE);
const p = global.kestrinPointer;'
# The pointer moves in the shell's input thread: the press waits until the
# shell has it in place.
wl_gnome_pointer_at() { [[ $(wl_eval 'String(global.get_pointer().slice(0, 2))') == "$1,$2" ]]; }
wl_gnome_click_at() {
    local state
    wl_eval "$WL_GNOME_POINTER p.notify_absolute_motion(G.get_monotonic_time(), $1, $2); ''" >/dev/null ||
        fail "the shell's virtual pointer could not move to ($1, $2)"
    wait_for "$DT_TIMEOUT" "the shell's pointer at ($1, $2)" wl_gnome_pointer_at "$1" "$2"
    for state in PRESSED RELEASED; do
        wl_eval "$WL_GNOME_POINTER p.notify_button(G.get_monotonic_time(), C.BUTTON_PRIMARY, C.ButtonState.$state); ''" >/dev/null ||
            fail "the shell's virtual pointer could not click at ($1, $2)"
    done
}
wl_gnome_clear_banners() { wl_eval 'const n = Main.messageTray._notification; if (n) n.destroy(); ""' >/dev/null; }

wl_showing_desktop() { [[ $(wl_as xprop -root _NET_SHOWING_DESKTOP 2>/dev/null) == *"= 1" ]]; }

# The window switch: the work in front out of sight (GNOME: the desktop
# shown by the EWMH request through XWayland, which mutter honours for
# every window; Plasma: every window minimised through KWin, which ends
# show-desktop as soon as a window opens), the desktop's own file manager
# (Nautilus, Dolphin) opening a window, the popup still in front; the work
# stays out of sight for the popup's visible time, with the file manager's
# window up.
WL_SWITCH_MEANS_GNOME="Window switch: show desktop by _NET_SHOWING_DESKTOP"
WL_SWITCH_MEANS_PLASMA="Window switch: show desktop by minimising the windows through KWin"
wl_check_window_switch() {
    wait_for "$DT_TIMEOUT" "the GTK client to go" not wl_activate_title "$WL_FULLSCREEN_CLIENT"
    local visible=5
    app_settings alertHoldWindow=1 popupDisplayTime=$visible windowSwitchEnabled=true
    # Someone's work, to be hidden.
    dt_spawn "$WL_DIR/xev/work.log" xev
    wait_for "$DT_TIMEOUT" "the xev window under the desktop" wl_activate_title "Event Tester"
    wl_app_start KESTRIN_SIM_SCRIPT="$1"
    wait_for "$DT_TIMEOUT" "the panel window under the desktop" wl_panel_shown
    wait_for "$DT_TIMEOUT" "the xev window in front again" wl_focus_on "Event Tester"
    wait_for 40 "the app to say how it showed the desktop" grep -aq "^Window switch: show desktop by " "$APP_LOG"
    local means_var=WL_SWITCH_MEANS_${WL_DESKTOP^^}
    grep -aqxF "${!means_var}" "$APP_LOG" ||
        fail "the app should say \"${!means_var}\": $(grep -a 'Window switch' "$APP_LOG" | tr '\n' ';')"
    [[ $WL_DESKTOP != gnome ]] ||
        wait_for "$DT_TIMEOUT" "the window switch to show the desktop (_NET_SHOWING_DESKTOP 1)" wl_showing_desktop
    wait_for "$DT_TIMEOUT" "the window switch to hide the xev window" wl_title_hidden "Event Tester"
    # The popup stays through it, in its corner and without the focus (on
    # GNOME as a dock, the only kind of window mutter leaves in place).
    wait_for "$DT_TIMEOUT" "the popup, still shown after the window switch" wl_popup_shown
    local geo x y w h ax ay aw ah
    geo=$(wl_popup_geometry)
    read -r x y w h <<<"$geo"
    read -r ax ay aw ah < <(wl_workarea)
    ((x + w == ax + aw && y + h == ay + ah)) ||
        fail "after the window switch the popup should sit at the bottom right of the work area $ax $ay $aw $ah; it is at $geo"
    wl_popup_focused && fail "the popup took the focus after the window switch"
    wait_for "$DT_TIMEOUT" "the app to say how it opened the file manager" grep -aq "^Window switch: file manager by " "$APP_LOG"
    # The file manager's window comes up; the work stays hidden with it,
    # to the popup's end.
    wait_for "$DT_TIMEOUT" "the desktop's file manager to show a window" wl_file_manager_shown
    local shot=wayland-$WL_DESKTOP-window-switch
    wl_screenshot "$shot"
    wl_popup_shown || fail "the popup closed before its screenshot after the window switch"
    while wl_popup_shown; do
        wl_title_hidden "Event Tester" || fail "the xev window came back in sight while the popup showed, with the file manager's window up"
        sleep 0.3
    done
    wl_title_hidden "Event Tester" || fail "the xev window came back in sight as the popup went"
    if [[ $WL_DESKTOP == gnome ]]; then
        wl_dock_looks_right "$shot" "$x" "$y" "$w" "$h"
    fi
    dt_log "window switch: $(grep -a '^Window switch' "$APP_LOG" | tr '\n' ';')"
    wl_app_quit
}

# A window of the desktop's file manager is up (not minimised).
wl_file_manager_shown() { [[ $("wl_${WL_DESKTOP}_file_manager_shown") == true ]]; }
# (mutter grows a new window in: drawn once at its full size and opacity)
wl_gnome_file_manager_shown() {
    wl_eval "String(global.get_window_actors().some(a => /nautilus/i.test(a.meta_window.get_wm_class() || '') && a.meta_window.showing_on_its_workspace() && a.visible && a.opacity == 255 && a.scale_x == 1 && a.scale_y == 1))"
}
wl_plasma_file_manager_shown() {
    wl_kwin "return workspace.clientList().some(c => /dolphin/i.test(c.resourceClass) && !c.minimized);"
}

# wl_dock_looks_right NAME X Y W H: the popup a dock window (GNOME, through
# show-desktop) on ARTIFACTS/NAME.png is still translucent and shaped: the
# shown desktop, once the popup has gone after its visible time (before the
# next alert), is the screen behind it. (KWin fades windows in and out, so
# a capture there may catch the popup half drawn; its type stays the same.)
wl_dock_looks_right() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5
    # (Should the next alert's popup come during the capture, again.)
    behind_taken() {
        wait_for 30 "the popup to close after its visible time" not wl_popup_shown
        wl_screenshot "$shot-behind"
        ! wl_popup_shown
    }
    wait_for "$DT_TIMEOUT" "the screen behind the popup, with no popup" behind_taken
    wl_popup_looks_right "$ARTIFACTS/$shot.png" "$ARTIFACTS/$shot-behind.png" "$x" "$y" "$w" "$h" 60
}

# ---------------------------------------------------------------- Plasma

wl_start_plasma() {
    export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
    WL_SERVICES=("${DT_SERVICES_PLASMA[@]}")
    wl_common_prepare kwin_wayland plasmashell kded5 Xwayland
    local kam=/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd
    [[ -x $kam ]] || fail "kactivitymanagerd is missing ($kam)"
    # The installed kwin_wayland carries file capabilities, which a
    # container may refuse to run: a plain copy of our own.
    wl_mkdir "$WL_DIR/bin"
    cp /usr/bin/kwin_wayland "$WL_DIR/bin/kwin_wayland"
    chmod 755 "$WL_DIR/bin/kwin_wayland"
    # KWin starts this once Wayland and XWayland are up: it tells their names.
    printf '#!/bin/sh\nenv > "%s.part" && mv "%s.part" "%s"\n' \
        "$WL_DIR/shots/kwin.env" "$WL_DIR/shots/kwin.env" "$WL_DIR/shots/kwin.env" >"$WL_DIR/bin/tell-env"
    chmod 755 "$WL_DIR/bin/tell-env"
    WL_COMPOSITOR_LOG=$WL_DIR/kwin.log
    # Script output (print) goes to the log with the scripting category on.
    # KWin hands screenshots only to programs it knows; this one is a test.
    QT_LOGGING_RULES="kwin_scripting=true" KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 dt_spawn "$WL_COMPOSITOR_LOG" "$WL_DIR/bin/kwin_wayland" --virtual --xwayland \
        --width $SCREEN_W --height $SCREEN_H --socket wayland-kestrin "$WL_DIR/bin/tell-env"
    wait_for "$DT_TIMEOUT" "kwin_wayland to start XWayland and its first client" test -s "$WL_DIR/shots/kwin.env"
    local display xauth
    display=$(sed -n 's/^DISPLAY=//p' "$WL_DIR/shots/kwin.env")
    xauth=$(sed -n 's/^XAUTHORITY=//p' "$WL_DIR/shots/kwin.env")
    [[ -n "$display" ]] || fail "kwin_wayland's clients get no DISPLAY"
    export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/wayland-kestrin DISPLAY=$display
    [[ -z "$xauth" ]] || export XAUTHORITY=$xauth
    wl_activation_environment
    QT_QPA_PLATFORM=wayland dt_spawn "$WL_DIR/kactivitymanagerd.log" "$kam"
    QT_QPA_PLATFORM=wayland dt_spawn "$WL_DIR/kded5.log" kded5
    QT_QPA_PLATFORM=wayland dt_spawn "$WL_DIR/plasmashell.log" plasmashell --no-respawn
    dt_wait_sni_host
    dt_wait_notification_server plasmashell
    # The app records the free area once, at start: the panel's strut first.
    wait_for "$DT_TIMEOUT" "plasmashell's panel to take its part of the screen (work area: $(wl_plasma_workarea))" \
        wl_plasma_panel_reserved
    dt_log "Plasma on kwin_wayland (wayland-kestrin), XWayland on $display"
}

# wl_kwin JS: runs the body of a JavaScript function in KWin as a script
# and prints what it returns (";" starts a new line). The script's print
# reaches KWin's log, between markers of this call.
wl_kwin() {
    # Callers run it in a subshell of their own: a tag no other call has.
    local tag=kestrin${BASHPID}x$(date +%s%N) file id out
    file=$WL_DIR/shots/$tag.js
    printf 'print("%s<" + (function () { %s })() + ">%s");\n' "$tag" "$1" "$tag" >"$file"
    chmod 644 "$file"
    id=$(dt_bus_call org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript "$file" "$tag" 2>/dev/null |
        sed -n 's/^(\(-\{0,1\}[0-9]*\),)$/\1/p')
    [[ -n "$id" && "$id" != -* ]] || return 1
    # start runs the scripts loaded and not yet running: this one.
    dt_bus_call org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null 2>&1 || return 1
    local deadline=$((SECONDS + 10))
    until out=$(grep -ao "$tag<.*>$tag" "$WL_COMPOSITOR_LOG"); do
        ((SECONDS < deadline)) || { dt_bus_call org.kde.KWin /Scripting org.kde.kwin.Scripting.unloadScript "$tag" >/dev/null 2>&1; return 1; }
        sleep 0.1
    done
    dt_bus_call org.kde.KWin /Scripting org.kde.kwin.Scripting.unloadScript "$tag" >/dev/null 2>&1 || true
    out=${out#"$tag<"}
    out=${out%">$tag"}
    tr ';' '\n' <<<"$out"
}

wl_plasma_windows() {
    wl_kwin "return workspace.clientList().filter(c => c.pid == $APP_PID).map(c => { const g = c.frameGeometry; return [c.caption.split(' ')[0] || 'untitled', g.x, g.y, g.width, g.height, c.keepAbove, c.active, !c.minimized].join(' '); }).join(';');"
}
wl_plasma_workarea() {
    wl_kwin "const a = workspace.clientArea(KWin.PlacementArea, workspace.activeScreen, workspace.currentDesktop); return [a.x, a.y, a.width, a.height].join(' ');"
}
wl_plasma_panel_reserved() {
    local x y w h
    read -r x y w h < <(wl_plasma_workarea) && [[ -n "$h" ]] && ((w * h < SCREEN_W * SCREEN_H))
}
# plasmashell shows the message as a notification window over the
# full-screen window (the only notification of the test desktop).
wl_plasma_banners() {
    wl_kwin "return workspace.clientList().filter(c => c.notification || c.criticalNotification).map(c => c.resourceClass + (c.criticalNotification ? ' critical' : ' normal')).join(';');"
}
wl_plasma_banner_shown() { [[ $(wl_plasma_banners) == *plasmashell* ]]; }
wl_plasma_banner_check() {
    wait_for "$DT_TIMEOUT" "plasmashell to show the message in a notification window" wl_plasma_banner_shown
    dt_log "notification windows: $(wl_plasma_banners | tr '\n' ';')"
}
# The kinds of the app's windows, "x11" or "wayland" (KWin's X11 windows
# alone have an X window id), one of each kind found.
wl_plasma_window_kinds() {
    wl_kwin "return [...new Set(workspace.clientList().filter(c => c.pid == $APP_PID).map(c => c.windowId === undefined ? 'wayland' : 'x11'))].join(' ');"
}
wl_plasma_clear_banners() {
    wl_kwin "workspace.clientList().filter(c => c.notification || c.criticalNotification).forEach(c => c.closeWindow()); return 0;" >/dev/null
}
wl_plasma_focus_pid() { wl_kwin "return workspace.activeClient ? workspace.activeClient.pid : 0;"; }
wl_plasma_focus_title() { wl_kwin "return workspace.activeClient ? workspace.activeClient.caption : '';"; }
wl_plasma_activate_title() {
    [[ $(wl_kwin "const c = workspace.clientList().find(c => c.caption == '$1'); if (c) workspace.activeClient = c; return !!c;") == true ]]
}
wl_plasma_fullscreen_title() { wl_kwin "return workspace.clientList().some(c => c.caption == '$1' && c.fullScreen);"; }

# wl_plasma_screenshot NAME: the whole screen into ARTIFACTS/NAME.png,
# through KWin's ScreenShot2 interface (which hands the pixels over a pipe).
wl_plasma_screenshot() {
    local raw=$WL_DIR/shots/$1.ppm
    rm -f "$raw"
    wl_as /usr/bin/python3 - "$raw" <<'PY' || fail "KWin took no screenshot for $1"
import os, sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
read_end, write_end = os.pipe()
fds = Gio.UnixFDList.new_from_array([write_end])
reply, _ = bus.call_with_unix_fd_list_sync(
    "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
    GLib.Variant("(a{sv}h)", ({"native-resolution": GLib.Variant("b", True)}, 0)), GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 20000, fds, None)
os.close(write_end)
meta = reply.unpack()[0]
data = bytearray()
with os.fdopen(read_end, "rb") as pipe:
    while True:
        chunk = pipe.read(1 << 20)
        if not chunk:
            break
        data += chunk
w, h, stride = meta["width"], meta["height"], meta["stride"]
rgb = bytearray(w * h * 3)
for y in range(h):
    row = data[y * stride : y * stride + w * 4]   # QImage ARGB32 in memory: B G R A
    rgb[y * w * 3 : (y + 1) * w * 3 : 3] = row[2::4]
    rgb[y * w * 3 + 1 : (y + 1) * w * 3 : 3] = row[1::4]
    rgb[y * w * 3 + 2 : (y + 1) * w * 3 : 3] = row[0::4]
with open(sys.argv[1], "wb") as out:
    out.write(b"P6\n%d %d\n255\n" % (w, h) + rgb)
PY
    convert "$raw" "$ARTIFACTS/$1.png" || fail "could not convert the screenshot $1"
    dt_log "screenshot $ARTIFACTS/$1.png"
}

# ---------------------------------------------------------------- sway

# sway 1.7, headless, drawing in software: XWayland, swaybar with its tray,
# mako. Windows are read with swaymsg (sway's IPC), the screen with grim.
wl_start_sway() {
    export XDG_CURRENT_DESKTOP=sway XDG_SESSION_DESKTOP=sway
    WL_SERVICES=("${WL_SERVICES_SWAY[@]}")
    wl_common_prepare sway swaymsg swaybar mako grim wtype Xwayland
    local config=$WL_DIR/sway.config envfile=$WL_DIR/shots/sway.env
    cat >"$config" <<EOF
xwayland enable
output HEADLESS-1 resolution ${SCREEN_W}x${SCREEN_H}
bar {
    position bottom
    status_command while :; do date +%H:%M; sleep 60; done
    tray_output *
}
exec env > $envfile.part && mv $envfile.part $envfile
exec mako
EOF
    chmod 644 "$config"
    WL_COMPOSITOR_LOG=$WL_DIR/sway.log
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
        dt_spawn "$WL_COMPOSITOR_LOG" sway -c "$config"
    WL_COMPOSITOR_PID=$DT_LAST_PID
    wait_for "$DT_TIMEOUT" "sway to start its first client" test -s "$envfile"
    local display socket
    display=$(sed -n 's/^DISPLAY=//p' "$envfile")
    socket=$(sed -n 's/^SWAYSOCK=//p' "$envfile")
    [[ -n $display && -n $socket ]] || fail "sway's clients get no DISPLAY or SWAYSOCK: $(tr '\n' ' ' <"$envfile")"
    export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$(sed -n 's/^WAYLAND_DISPLAY=//p' "$envfile") DISPLAY=$display SWAYSOCK=$socket
    wl_activation_environment
    wait_for "$DT_TIMEOUT" "XWayland to answer on $display" wl_as xprop -root _NET_SUPPORTING_WM_CHECK
    dt_wait_sni_host
    dt_wait_notification_server mako
    dt_log "sway on $WAYLAND_DISPLAY, XWayland on $display"
}

# swaymsg as the session's user.
wl_swaymsg() { wl_as swaymsg "$@"; }

# The sway tree's windows, one a line: "NAME|X Y W H|FOCUSED|VISIBLE|PID"
# (VISIBLE: on a workspace shown on the output). Windows sway does not
# manage (the popup) are not in it.
wl_sway_tree_windows() {
    wl_swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node, visible):
    if node.get("type") == "workspace":
        visible = node.get("name") in shown
    if node.get("pid") and node.get("type") in ("con", "floating_con"):
        r = node["rect"]
        print("%s|%d %d %d %d|%s|%s|%d" % (node.get("name") or "", r["x"], r["y"], r["width"], r["height"],
              str(node.get("focused")).lower(), str(visible and node.get("visible", True)).lower(), node["pid"]))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child, visible)
shown = set(sys.argv[1:])
walk(json.load(sys.stdin), False)
' $(wl_swaymsg -t get_workspaces -r | python3 -c 'import json, sys; print(" ".join(w["name"] for w in json.load(sys.stdin) if w["visible"]))')
}
# The app's managed windows as wl_windows gives them (sway keeps none
# above: the popup, unmanaged, is not among them).
wl_sway_windows() {
    wl_sway_tree_windows | awk -F'|' -v pid="$APP_PID" '$5 == pid { split($1, t, " "); print t[1], $2, "false", $3, $4 }'
}
wl_sway_focus_title() { wl_sway_tree_windows | awk -F'|' '$3 == "true" { print $1; exit }'; }
wl_sway_focus_pid() { wl_sway_tree_windows | awk -F'|' '$3 == "true" { print $5; exit }'; }
# The focused workspace's rectangle, "X Y W H": the output less swaybar.
wl_sway_workarea() {
    wl_swaymsg -t get_workspaces -r |
        python3 -c 'import json, sys; r = [w["rect"] for w in json.load(sys.stdin) if w["focused"]][0]; print(r["x"], r["y"], r["width"], r["height"])'
}
wl_sway_workspace() { wl_swaymsg -t get_workspaces -r | python3 -c 'import json, sys; print([w["name"] for w in json.load(sys.stdin) if w["focused"]][0])'; }
# wl_sway_title_hidden TITLE: a window of that title is on no shown workspace.
wl_sway_title_hidden() { wl_sway_tree_windows | awk -F'|' -v t="$1" '$1 == t && $4 == "false" { found = 1 } END { exit !found }'; }
wl_sway_title_shown() { wl_sway_tree_windows | awk -F'|' -v t="$1" '$1 == t && $4 == "true" { found = 1 } END { exit !found }'; }
wl_sway_activate_title() { wl_sway_title_shown "$1" && wl_swaymsg "[title=\"^$1\$\"] focus" >/dev/null 2>&1; }
wl_sway_focus_on() { [[ $(wl_sway_focus_title) == "$1" ]] || { wl_sway_activate_title "$1" && [[ $(wl_sway_focus_title) == "$1" ]]; }; }
# A window of a file manager (Thunar) on a shown workspace.
wl_sway_file_manager_shown() {
    wl_swaymsg -t get_tree -r | python3 -c '
import json, re, sys
def walk(node):
    app = (node.get("app_id") or "") + " " + ((node.get("window_properties") or {}).get("class") or "")
    if node.get("pid") and re.search("thunar", app, re.I) and node.get("visible"):
        return True
    return any(walk(c) for c in node.get("nodes", []) + node.get("floating_nodes", []))
sys.exit(0 if walk(json.load(sys.stdin)) else 1)'
}

# wl_sway_screenshot NAME: the whole screen into ARTIFACTS/NAME.png.
wl_sway_screenshot() {
    local shot=$WL_DIR/shots/$1.png
    rm -f "$shot"
    wl_as grim "$shot" || fail "grim took no screenshot for $1"
    cp "$shot" "$ARTIFACTS/$1.png"
    dt_log "screenshot $ARTIFACTS/$1.png"
}
