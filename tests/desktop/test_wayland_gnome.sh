#!/usr/bin/env bash
# GNOME Shell on Wayland (Debian's default session), with the AppIndicator
# extension: the app goes through XWayland and says so once; its tray item
# is registered; motion raises the popup in the corner of the shell's work
# area, translucent at the chosen opacity and without taking the focus from
# a client being typed into; over a full-screen X client no popup shows
# and the message reaches the shell's notification server.
# shellcheck source=lib/wayland-env.sh
source "$(dirname "$0")/lib/wayland-env.sh" "$@"

wayland_start gnome
wl_check_alerts
wl_check_tray_and_popup
wl_check_scale

# Without XWayland (no X display named): a native Wayland client, which
# says so and names its limits, once each; its tray item still registers.
# Its window switch cannot show the desktop (the shell offers a program no
# way, and typed keys reach no window): that half is left out, said once,
# and the file manager is still asked for.
script=$DT_TMP/native-steps.txt
sim_script "$script" "7 quiet" "1 2000" "3 quiet" "1 2000" "1 quiet"
chmod 644 "$script"
app_settings alertHoldWindow=1 popupDisplayTime=1 windowSwitchEnabled=true
asked=$(dt_monitor_calls "$BUS_MONITOR" org.freedesktop.FileManager1 ShowFolders | grep -ac '^method call' || true)
wl_app_start DISPLAY= KESTRIN_SIM_SCRIPT="$script"
wait_for "$DT_TIMEOUT" "the app to say it runs as a native Wayland client" grep -aqxF "$WL_NATIVE_SAID" "$APP_LOG"
wait_for "$DT_TIMEOUT" "the app's StatusNotifierItem at the watcher" wl_app_tray_registered
wait_for "$DT_TIMEOUT" "the panel window under the desktop" wl_panel_shown
[[ $(wl_eval "String(global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() == $APP_PID).every(w => w.get_client_type() == 0))") == true ]] ||
    fail "the app's windows should be Wayland clients"
left_out="Window switch: show desktop left out: this desktop offers a program no way to do it and typed keys reach no window"
wait_for 40 "the app to say the show-desktop half is left out" grep -aqxF "$left_out" "$APP_LOG"
wait_for "$DT_TIMEOUT" "the app to say how it opened the file manager" grep -aq "^Window switch: file manager by " "$APP_LOG"
# The second alert (Nautilus asked for the home folder again) says
# nothing new.
asked_twice() {
    (($(dt_monitor_calls "$BUS_MONITOR" org.freedesktop.FileManager1 ShowFolders | grep -ac '^method call' || true) >= asked + 2))
}
wait_for 40 "the second alert's window switch (ShowFolders twice)" asked_twice
wl_native_said_once
wl_app_quit
(($(wl_log_count "$left_out") == 1)) || fail "the left-out half should be said once, is said $(wl_log_count "$left_out") times"
dt_log "native Wayland checks passed"
