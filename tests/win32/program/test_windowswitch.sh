#!/usr/bin/env bash
# The window switch of the Windows program under Wine: with "Window Switch"
# on, motion seen by the simulated sensor sends Windows+D and then
# Windows+E to the desktop, the eight key events in order, as a keyboard
# hook of another program (win32_stage.exe keys) sees them.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

keys=$WT_TMP/keys.log
# A step every 16 s: the keys are counted from the first after the hook is in place.
script=$WT_TMP/steps.txt
sim_script "$script" "15 quiet" "1 2000"
echo repeat >>"$script"
settings_clear
settings_store popupEnabled=false windowSwitchEnabled=true
program_copy --sim "$script"
app_start
panel_ready >/dev/null
wait_for "$WT_TIMEOUT" "the guard state \"Guarding\"" log_has "Guard state: Guarding"
rm -f "$keys"
stage_start keys "$(winpath "$keys")"
# VK_LWIN 0x5B, D 0x44, E 0x45.
want="down 0x5B
down 0x44
up 0x44
up 0x5B
down 0x5B
down 0x45
up 0x45
up 0x5B"
eight_keys() { [[ -f $keys ]] && (($(wc -l <"$keys") >= 8)); }
wait_for "$WT_TIMEOUT" "the window switch's eight key events after the motion" eight_keys
sleep 1
got=$(tr -d '\r' <"$keys")
if [[ "$got" != "$want" ]]; then
    diff <(echo "$want") <(echo "$got") >&2 || true
    fail "the window switch sent other key events (- wanted, + seen)"
fi
app_running || fail "the program ended after the window switch"
wt_log "window switch checks passed"
