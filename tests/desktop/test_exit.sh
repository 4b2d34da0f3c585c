#!/usr/bin/env bash
# The two ways the process ends, each with exit code 0: "&Quit" from the
# tray menu (also while the window is hidden in the tray) and the End
# Program button.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start

#   how            hide-first
ends=(
    "tray-quit     no"
    "tray-quit     yes"
    "end-program   no"
)
for row in "${ends[@]}"; do
    read -r how hide_first <<<"$row"
    app_start
    win=$(app_window)
    wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window
    if [[ $hide_first == yes ]]; then
        click_bottom_button "$win" cancel
        wait_for "$DT_TIMEOUT" "Cancel to hide the window" is_unmapped "$win"
    fi
    case $how in
        tray-quit) tray_menu_quit ;;
        end-program) click_bottom_button "$win" end ;;
    esac
    app_wait_exit
    [[ $APP_STATUS == 0 ]] || fail "$how (window hidden first: $hide_first) should end the app with code 0, got $APP_STATUS"
    wait_for "$DT_TIMEOUT" "the tray icon to leave the tray after $how" not tray_icon_window
done
dt_log "exit checks passed"
