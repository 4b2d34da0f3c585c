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
app_settings
wl_app_start DISPLAY=
wait_for "$DT_TIMEOUT" "the app to say it runs as a native Wayland client" grep -aqxF "$WL_NATIVE_SAID" "$APP_LOG"
wait_for "$DT_TIMEOUT" "the app's StatusNotifierItem at the watcher" wl_app_tray_registered
wait_for "$DT_TIMEOUT" "the panel window under the desktop" wl_panel_shown
[[ $(wl_eval "String(global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() == $APP_PID).every(w => w.get_client_type() == 0))") == true ]] ||
    fail "the app's windows should be Wayland clients"
wl_native_said_once
wl_app_quit
dt_log "native Wayland checks passed"
