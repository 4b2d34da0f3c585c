# shellcheck shell=bash
# The full X11 desktops of the test harness, sourced by desktop-env.sh:
# Xfce 4.18, KDE Plasma 5.27, MATE 1.26, Cinnamon 5.6 and LXQt 1.2 (on
# openbox), each on the X server desktop_start has started, with a session
# bus of its own that offers the desktop's own services only
# (DT_SERVICES_<PROFILE>: its notification server, its file manager, what
# its programs need; Thunar on Xfce, Dolphin on Plasma, Caja on MATE, Nemo
# on Cinnamon), as a real session of it has. Each dt_start_PROFILE returns
# once the window manager runs, the tray host is registered, the desktop's
# own notification server owns org.freedesktop.Notifications (on MATE: can
# be started on demand, as a MATE session has it) and the panel's strut
# has made the work area DT_WORKAREA_<PROFILE>.

# The work areas the stock panels leave on a 1920 x 1080 screen.
DT_WORKAREA_XFCE="0, 27, 1920, 1053"    # Xfce's top panel, 27 pixels
DT_WORKAREA_PLASMA="0, 0, 1920, 1036"   # Plasma's bottom panel, 44 pixels

# MATE's top and bottom panels take the height of their applets' text
# (24 or 25 pixels): the work area is read once both count.
DT_WORKAREA_MATE=
DT_WORKAREA_CINNAMON="0, 0, 1920, 1040" # Cinnamon's bottom panel
DT_WORKAREA_LXQT="0, 0, 1920, 1048"     # LXQt's bottom panel

# The D-Bus services each desktop's session offers (dt_session_bus_start).
DT_SERVICES_XFCE=(org.xfce.Xfconf org.xfce.xfce4-notifyd.Notifications
    org.xfce.Thunar.FileManager1 org.xfce.FileManager org.xfce.Thunar ca.desrt.dconf)
DT_SERVICES_PLASMA=(org.kde.plasma.Notifications org.kde.dolphin.FileManager1 org.kde.kded5
    org.kde.kglobalaccel org.kde.ActivityManager org.kde.kiod5 org.kde.kioexecd org.kde.kpasswdserver
    org.kde.kssld5 org.kde.kscreen ca.desrt.dconf)
DT_SERVICES_MATE=(org.freedesktop.mate.Notifications org.mate.freedesktop.FileManager1
    org.mate.SettingsDaemon org.mate.panel.applet.NotificationAreaAppletFactory
    org.mate.panel.applet.ClockAppletFactory org.mate.panel.applet.WnckletFactory ca.desrt.dconf)
DT_SERVICES_CINNAMON=(nemo.FileManager1 nemo org.x.StatusNotifierWatcher org.Cinnamon.HotplugSniffer
    org.cinnamon.CalendarServer ca.desrt.dconf)
DT_SERVICES_LXQT=(ca.desrt.dconf)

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
    if [[ -n $2 ]]; then
        dt_wait_notification_server "$2"
    else
        # A server started on demand by the first notification.
        wait_for "$DT_TIMEOUT" "org.freedesktop.Notifications on the session bus's list of services started on demand" \
            dt_session_bus_service_is org.freedesktop.Notifications
    fi
    [[ -z $3 ]] || wait_for "$DT_TIMEOUT" "_NET_WORKAREA = $3 (the $1 panel's strut)" dt_workarea_is "$3"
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

dt_start_mate() {
    dt_desktop_home
    export XDG_CURRENT_DESKTOP=MATE
    dt_session_bus_start "${DT_SERVICES_MATE[@]}"
    dt_spawn "$DT_TMP/mate-settings-daemon.log" mate-settings-daemon
    dt_spawn "$DT_TMP/marco.log" marco --replace
    wait_for "$DT_TIMEOUT" "marco to manage the screen (wmctrl -m)" dt_wm_running
    dt_spawn "$DT_TMP/mate-panel.log" mate-panel
    dt_wait_desktop_ready MATE "" ""
    wait_for "$DT_TIMEOUT" "_NET_WORKAREA between MATE's top and bottom panels" dt_mate_workarea_ready
    DT_WORKAREA_MATE=$(dt_workarea)
}

# dt_workarea: the first work area, "X, Y, W, H".
dt_workarea() { xprop -root _NET_WORKAREA | sed -n 's/^[^=]*= \([0-9]*, [0-9]*, [0-9]*, [0-9]*\).*/\1/p'; }

# Both MATE panels' struts count: the work area spans the screen's width
# between a top and a bottom panel of 20 to 40 pixels each.
dt_mate_workarea_ready() {
    local x y w h
    IFS=', ' read -r x y w h < <(dt_workarea) || return 1
    ((x == 0 && w == SCREEN_W && y >= 20 && y <= 40 && SCREEN_H - y - h >= 20 && SCREEN_H - y - h <= 40))
}

dt_start_cinnamon() {
    dt_desktop_home
    export XDG_CURRENT_DESKTOP=X-Cinnamon
    dt_session_bus_start "${DT_SERVICES_CINNAMON[@]}"
    dt_system_bus_start
    dt_spawn "$DT_TMP/xapp-sn-watcher.log" "$DT_XAPP_SN_WATCHER"
    dt_spawn "$DT_TMP/cinnamon.log" cinnamon --replace
    dt_wait_desktop_ready Cinnamon cinnamon "$DT_WORKAREA_CINNAMON"
}

dt_start_lxqt() {
    dt_desktop_home
    export XDG_CURRENT_DESKTOP=LXQt XDG_CONFIG_DIRS=/etc:/etc/xdg:/usr/share
    dt_session_bus_start "${DT_SERVICES_LXQT[@]}"
    HOME=$DT_TMP/desktop/home dt_spawn "$DT_TMP/openbox.log" openbox --sm-disable
    wait_for "$DT_TIMEOUT" "openbox to manage the screen (wmctrl -m)" dt_wm_running
    dt_spawn "$DT_TMP/lxqt-panel.log" lxqt-panel
    dt_spawn "$DT_TMP/lxqt-notificationd.log" lxqt-notificationd
    dt_wait_desktop_ready LXQt lxqt-notificationd "$DT_WORKAREA_LXQT"
}

DT_XAPP_SN_WATCHER=/usr/libexec/xapps/sn-watcher/xapp-sn-watcher
DT_XFCE_NOTIFYD=/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd
DT_KACTIVITYMANAGERD=/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd

# dt_profile_tools PROFILE: the programs a profile needs, one a word.
dt_profile_tools() {
    case $1 in
        openbox) echo Xvfb openbox trayer ;;
        xfce) echo Xvfb xfwm4 xfce4-panel xfsettingsd xfconf-query "$DT_XFCE_NOTIFYD" dbus-daemon dbus-monitor gdbus ;;
        plasma) echo Xvfb kwin_x11 plasmashell kded5 "$DT_KACTIVITYMANAGERD" dbus-daemon dbus-monitor gdbus ;;
        mate) echo Xvfb marco mate-panel mate-settings-daemon caja dbus-daemon dbus-monitor gdbus ;;
        cinnamon) echo Xvfb cinnamon nemo "$DT_XAPP_SN_WATCHER" dbus-daemon dbus-monitor gdbus ;;
        lxqt) echo Xvfb openbox lxqt-panel lxqt-notificationd dbus-daemon dbus-monitor gdbus ;;
        *) echo "unknown desktop '$1' (KESTRIN_DESKTOP: openbox, xfce, plasma, mate, cinnamon or lxqt)" >&2; return 2 ;;
    esac
}
