#!/usr/bin/env bash
# The tuning walkthrough end to end: the values that `kestrin-trace suggest`
# prints for the shipped example recording, set in the program's settings,
# make the program itself alert exactly at the three marked walks past
# (12 s, 31 s, 47 s) while the simulated sensor plays the recording, and at
# nothing else (the chair at 22 s, the door at 39 s). The start of the
# sensor's clock is not seen from outside, so the check is on the count and
# the spacing of the popups: about 19 s, then about 16 s.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

recording=$KESTRIN_SOURCE_DIR/tools/simsensor/scripts/example-room.txt
trace=$KESTRIN_BINARY_DIR/tools/trace/kestrin-trace
[[ -x $trace ]] || fail "$trace is not built"
line=$("$trace" suggest "$recording" | tail -n 1)
[[ $line =~ ^sensitivity=([0-9]+)\ trig-level=([0-9]+)$ ]] || fail "suggest printed no settings line: '$line'"
sensitivity=${BASH_REMATCH[1]}
trig_level=${BASH_REMATCH[2]}
dt_log "suggested: sensitivity $sensitivity, trigger level $trig_level"

desktop_start
app_settings kestrinSensitivity="$sensitivity" kestrinTrigLevel="$trig_level" popupDisplayTime=1
started=$SECONDS
app_start KESTRIN_SIM_SCRIPT="$recording"
win=$(app_window)
show_advanced_page "$win"

# The popup's showings while the minute plays, and a while after.
times=()
shown=0
popup=
watch_until=$((started + 70))
while ((SECONDS < watch_until)); do
    [[ -n "$popup" ]] || popup=$(popup_window) || popup=
    if [[ -n "$popup" ]] && is_viewable "$popup"; then
        if ((!shown)); then
            shown=1
            times+=("$EPOCHREALTIME")
            dt_log "alert popup ${#times[@]}"
            ((${#times[@]} == 1)) && screenshot tunedroom-first-alert "$win"
        fi
    else
        shown=0
    fi
    sleep 0.05
done
app_running || fail "the app ended while the simulated sensor played"
((${#times[@]} == 3)) || fail "the example's three walks past should raise exactly 3 alert popups; saw ${#times[@]}"
gaps=$(awk -v a="${times[0]}" -v b="${times[1]}" -v c="${times[2]}" 'BEGIN { printf "%.1f %.1f", b - a, c - b }')
read -r gap1 gap2 <<<"$gaps"
dt_log "gaps between the alerts: $gap1 s and $gap2 s"
awk -v g1="$gap1" -v g2="$gap2" 'BEGIN { exit !(g1 > 17 && g1 < 21 && g2 > 14 && g2 < 18) }' ||
    fail "the alerts should be about 19 s and 16 s apart (the marks at 12, 31 and 47 s); they were $gap1 s and $gap2 s"
dt_log "tuned room checks passed"
