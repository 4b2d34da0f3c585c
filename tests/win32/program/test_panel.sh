#!/usr/bin/env bash
# The Windows program under Wine, without a sensor: its panel appears at
# 548 x 493, the program stays up, and it logs no failed signal connection
# (QCustomPlot's signals are found in its DLL).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

settings_clear
program_copy
app_start
wait_for "$WT_TIMEOUT" "the panel window \"$PANEL_TITLE\"" panel_window
win=$(panel_window)
read -r _ _ w h < <(geometry "$win")
[[ "$w x $h" == "548 x 493" ]] || fail "the panel should be 548 x 493, is $w x $h"
# Up and showing for a while: neither a crash nor a closed window.
sleep 5
app_running || fail "the program ended by itself after showing its panel"
is_viewable "$win" || fail "the panel closed by itself"
screenshot panel "$win"
if grep -E 'QObject::connect|signal not found|No such (signal|slot)' "$APP_LOG" >&2; then
    fail "the program logged a failed signal connection"
fi
wt_log "panel checks passed"
