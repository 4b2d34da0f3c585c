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
