#!/usr/bin/env bash
# The settings of the Windows program in the registry: after OK the twelve
# values are under HKCU\Software\Talvo\Kestrin Application with their types
# (the switches as the texts "true" and "false", the numbers as DWORDs), and
# what is stored there is what the next start shows and saves again.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

expect_settings() {
    local want=$1 why=$2 got
    got=$(settings_dump)
    if [[ "$got" != "$want" ]]; then
        diff <(echo "$want") <(echo "$got") >&2 || true
        fail "$why: the registry holds other values (- wanted, + found)"
    fi
}
twelve_stored() { [[ $(settings_dump | wc -l) == 12 ]]; }
stored_is() { [[ "$(settings_dump)" == "$1" ]]; }

# --- First start on an empty registry; "Play Sound" ticked, then OK.
settings_clear
program_copy
app_start
win=$(panel_ready)
[[ -z "$(settings_dump)" ]] || fail "the program stored settings before OK"
# The box of "Play Sound" (page "Settings", at 36, 227 on the page).
click_in "$win" $((12 + 36)) $((36 + 227))
click_bottom_button "$win" ok
wait_for "$WT_TIMEOUT" "the twelve values in $SETTINGS_KEY after OK" twelve_stored
expected="alertEnabled REG_SZ true
alertHoldWindow REG_DWORD 10
kestrinSensitivity REG_DWORD 25
kestrinTrigLevel REG_DWORD 50
popupDisplayTime REG_DWORD 3
popupEnabled REG_SZ true
popupOpacity REG_DWORD 60
popupSize REG_DWORD 20
soundEnabled REG_SZ true
userPopupImage REG_DWORD 0
userPopupLocation REG_DWORD 1
windowSwitchEnabled REG_SZ false"
expect_settings "$expected" "the defaults with \"Play Sound\" ticked, after OK"
app_kill

# --- What is stored comes back after a restart: other values in every key,
# then OK saves them again unchanged.
settings_seed alertHoldWindow=REG_DWORD:30 kestrinSensitivity=REG_DWORD:70 kestrinTrigLevel=REG_DWORD:40 \
    popupDisplayTime=REG_DWORD:7 popupEnabled=REG_SZ:false popupOpacity=REG_DWORD:80 popupSize=REG_DWORD:35 \
    userPopupImage=REG_DWORD:2 userPopupLocation=REG_DWORD:3 windowSwitchEnabled=REG_SZ:true
seeded=$(settings_dump)
app_start
win=$(panel_ready)
screenshot restarted "$win"
click_bottom_button "$win" ok
# OK writes every key again; wait until a write could have changed them.
wait_for "$WT_TIMEOUT" "the panel to hide after OK" is_unmapped "$win"
sleep 2
expect_settings "$seeded" "the stored values after a restart and OK"
app_running || fail "the program ended after OK"
wt_log "settings checks passed"
