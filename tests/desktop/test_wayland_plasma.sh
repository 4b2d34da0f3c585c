#!/usr/bin/env bash
# KDE Plasma on kwin_wayland: the app goes through XWayland and says so
# once; its tray item is registered; motion raises the popup in the corner
# of KWin's work area, translucent at the chosen opacity and without taking
# the focus from a client being typed into; over a full-screen X client no
# popup shows and the message reaches plasmashell's notification server.
# shellcheck source=lib/wayland-env.sh
source "$(dirname "$0")/lib/wayland-env.sh" "$@"

wayland_start plasma
wl_check_alerts
wl_check_tray_and_popup
wl_check_scale

# Without XWayland (no X display named): a native Wayland client, which
# says so and names its limits, once each. What KWin offers over D-Bus
# still works: started hidden behind a full-screen Wayland client, motion
# sends the critical message and hands the hook that client's process,
# and the window switch minimises the windows through KWin; the tray menu's
# "&Settings" shows the panel, a Wayland window.
wl_fullscreen_wayland_client
wait_for "$DT_TIMEOUT" "the GTK client to be full screen" wl_is_fullscreen_title "$WL_FULLSCREEN_CLIENT"
wait_for "$DT_TIMEOUT" "the GTK client to have the focus" wl_focus_on "$WL_FULLSCREEN_CLIENT"
script=$DT_TMP/native-steps.txt
steps=()
for _ in $(seq 10); do steps+=("7 quiet" "1 2000"); done
sim_script "$script" "${steps[@]}" "1 quiet"
chmod 644 "$script"
app_settings alertHoldWindow=1 popupDisplayTime=5 windowSwitchEnabled=true
hooklog=$WL_DIR/xev/native-hook.log
wl_as touch "$hooklog"
notified=$(dt_monitor_calls "$BUS_MONITOR" org.freedesktop.Notifications Notify | grep -ac '"Motion Alert!"' || true)
wl_app_start DISPLAY= KESTRIN_SIM_SCRIPT="$script" KESTRIN_BUILD_DIR="$WL_HOOKED" KESTRIN_HOOK_LOG="$hooklog" --hidden
wait_for "$DT_TIMEOUT" "the app to say it runs as a native Wayland client" grep -aqxF "$WL_NATIVE_SAID" "$APP_LOG"
wait_for "$DT_TIMEOUT" "the app's StatusNotifierItem at the watcher" wl_app_tray_registered
more_notified() {
    (($(dt_monitor_calls "$BUS_MONITOR" org.freedesktop.Notifications Notify | grep -ac '"Motion Alert!"' || true) > notified))
}
deadline=$((SECONDS + 40))
until more_notified; do
    [[ -z $(wl_windows) ]] || fail "a window of the app showed over the full-screen GTK client: $(wl_windows | tr '\n' ';')"
    ((SECONDS < deadline)) || fail "no Notify with \"Motion Alert!\" over the full-screen GTK client (native app)"
    sleep 0.2
done
# The hook is released for whatever is in front after the visible time;
# the window switch has shown the desktop by then.
name=$(basename "$(readlink "/proc/$WL_FULLSCREEN_PID/exe")")
wait_for "$DT_TIMEOUT" "the hook library to receive HookIntoProcess $name (log: $(tr '\n' ';' <"$hooklog"))" \
    grep -aqxF "HookIntoProcess $name" "$hooklog"
wait_for "$DT_TIMEOUT" "the hook to be released after the visible time" grep -aq '^UnhookFromProcess ' "$hooklog"
wait_for "$DT_TIMEOUT" "the window switch to minimise the windows through KWin" grep -aqxF "$WL_SWITCH_MEANS_PLASMA" "$APP_LOG"
wait_for "$DT_TIMEOUT" "KWin to minimise the full-screen GTK client" wl_plasma_title_hidden "$WL_FULLSCREEN_CLIENT"
kill -TERM "$WL_FULLSCREEN_PID"
tray_menu_choose Settings
wait_for "$DT_TIMEOUT" "\"&Settings\" to show the panel" wl_panel_shown
[[ $(wl_plasma_window_kinds) == wayland ]] || fail "the app's windows should be Wayland clients, are: $(wl_plasma_window_kinds)"
wl_native_said_once
wl_app_quit
dt_log "native Wayland checks passed"
