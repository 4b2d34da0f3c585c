# shellcheck shell=bash
# The full X11 desktops of the test harness, sourced by desktop-env.sh:
# Xfce 4.18 and KDE Plasma 5.27, each on the X server desktop_start has
# started, with a session bus of its own that offers the desktop's own
# services only (DT_SERVICES_<PROFILE>: its notification server, its file
# manager, what its programs need), as a real session of it has. Each
# dt_start_PROFILE returns once the window manager runs, the tray host is
# registered, the desktop's own notification server owns
# org.freedesktop.Notifications and the panel's strut has made the work
# area DT_WORKAREA_<PROFILE>.

# The work areas the stock panels leave on a 1920 x 1080 screen.
DT_WORKAREA_XFCE="0, 27, 1920, 1053"    # Xfce's top panel, 27 pixels
DT_WORKAREA_PLASMA="0, 0, 1920, 1036"   # Plasma's bottom panel, 44 pixels

# The D-Bus services each desktop's session offers (dt_session_bus_start).
DT_SERVICES_XFCE=(org.xfce.Xfconf org.xfce.xfce4-notifyd.Notifications
    org.xfce.Thunar.FileManager1 org.xfce.FileManager org.xfce.Thunar ca.desrt.dconf)
DT_SERVICES_PLASMA=(org.kde.plasma.Notifications org.kde.dolphin.FileManager1 org.kde.kded5
    org.kde.kglobalaccel org.kde.ActivityManager org.kde.kiod5 org.kde.kioexecd org.kde.kpasswdserver
    org.kde.kssld5 org.kde.kscreen ca.desrt.dconf)

# dt_desktop_home: private HOME and XDG folders for the desktop's programs,
# exported so that what the session bus starts on demand uses them too.
dt_desktop_home() {
    local d=$DT_TMP/desktop
    mkdir -p "$d/home" "$d/config" "$d/data" "$d/cache" "$d/run"
    chmod 700 "$d/run"
    export HOME=$d/home XDG_CONFIG_HOME=$d/config XDG_DATA_HOME=$d/data XDG_CACHE_HOME=$d/cache \
        XDG_RUNTIME_DIR=$d/run XDG_SESSION_TYPE=x11
}

# dt_wm_running: a window manager has published _NET_SUPPORTING_WM_CHECK.
dt_wm_running() { wmctrl -m >/dev/null 2>&1; }

# dt_wait_desktop_ready NAME NOTIFY_COMMAND WORKAREA
dt_wait_desktop_ready() {
    wait_for "$DT_TIMEOUT" "the $1 window manager (wmctrl -m)" dt_wm_running
    dt_wait_sni_host
    dt_wait_notification_server "$2"
    wait_for "$DT_TIMEOUT" "_NET_WORKAREA = $3 (the $1 panel's strut)" dt_workarea_is "$3"
    dt_log "the session bus starts on demand: $(dt_session_bus_services | grep -vx org.freedesktop.DBus | tr '\n' ' ')"
}

dt_start_xfce() {
    dt_desktop_home
    export XDG_CURRENT_DESKTOP=XFCE
    # A panel configuration in place skips the panel's first-run question.
    local xfconf=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$xfconf"
    cp /etc/xdg/xfce4/panel/default.xml "$xfconf/xfce4-panel.xml"
    dt_session_bus_start "${DT_SERVICES_XFCE[@]}"
    dt_spawn "$DT_TMP/xfsettingsd.log" xfsettingsd --no-daemon
    dt_spawn "$DT_TMP/xfwm4.log" xfwm4 --replace
    wait_for "$DT_TIMEOUT" "xfwm4 to manage the screen (wmctrl -m)" dt_wm_running
    dt_spawn "$DT_TMP/xfce4-panel.log" xfce4-panel
    dt_spawn "$DT_TMP/xfce4-notifyd.log" "$DT_XFCE_NOTIFYD"
    dt_wait_desktop_ready Xfce xfce4-notifyd "$DT_WORKAREA_XFCE"
}

dt_start_plasma() {
    dt_desktop_home
    export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
    dt_session_bus_start "${DT_SERVICES_PLASMA[@]}"
    dt_system_bus_start
    dt_spawn "$DT_TMP/kwin.log" kwin_x11 --replace
    wait_for "$DT_TIMEOUT" "kwin_x11 to manage the screen (wmctrl -m)" dt_wm_running
    dt_spawn "$DT_TMP/kactivitymanagerd.log" "$DT_KACTIVITYMANAGERD"
    dt_spawn "$DT_TMP/kded5.log" kded5
    dt_spawn "$DT_TMP/plasmashell.log" plasmashell --no-respawn
    dt_wait_desktop_ready Plasma plasmashell "$DT_WORKAREA_PLASMA"
}

DT_XFCE_NOTIFYD=/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd
DT_KACTIVITYMANAGERD=/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd

# dt_profile_tools PROFILE: the programs a profile needs, one a word.
dt_profile_tools() {
    case $1 in
        openbox) echo Xvfb openbox trayer ;;
        xfce) echo Xvfb xfwm4 xfce4-panel xfsettingsd xfconf-query "$DT_XFCE_NOTIFYD" dbus-daemon dbus-monitor gdbus ;;
        plasma) echo Xvfb kwin_x11 plasmashell kded5 "$DT_KACTIVITYMANAGERD" dbus-daemon dbus-monitor gdbus ;;
        *) echo "unknown desktop '$1' (KESTRIN_DESKTOP: openbox, xfce or plasma)" >&2; return 2 ;;
    esac
}
