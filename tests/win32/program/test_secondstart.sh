#!/usr/bin/env bash
# A second start of the Windows program under Wine raises the first copy's
# panel and ends with code 0; the first copy stays up.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

settings_clear
program_copy
app_start
first=$APP_PID
win=$(panel_ready)
click_bottom_button "$win" ok
wait_for "$WT_TIMEOUT" "OK to hide the panel" is_unmapped "$win"

second_log=$WT_TMP/second.log
(cd "$WT_TMP" && exec wine "$APP_DIR/kestrin-control.exe" </dev/null >"$second_log" 2>&1) &
second=$!
second_ended() { ! kill -0 "$second" 2>/dev/null; }
wait_for "$WT_TIMEOUT" "the second copy to end" second_ended
status=0
wait "$second" || status=$?
[[ $status == 0 ]] || fail "the second copy should end with code 0, got $status"
wait_for "$WT_TIMEOUT" "the first copy's panel to show again" panel_window
[[ $(panel_window) == "$win" ]] || fail "the panel that showed is not the first copy's"
screenshot raised "$win"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"
[[ $(app_windows | while read -r w; do [[ $(prop "$w" WM_NAME) == "\"$PANEL_TITLE\"" ]] && echo "$w"; done | wc -l) == 1 ]] ||
    fail "more than one panel is shown"
wt_log "second start checks passed"
