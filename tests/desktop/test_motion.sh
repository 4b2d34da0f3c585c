#!/usr/bin/env bash
# Motion end to end: the simulated sensor plays a quiet room and then three
# steps; the first raises an alert, the second falls inside the alert hold
# time and raises none, the third comes long after it and raises the next.
# The "Advanced" page is captured with the live plot moving.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start

# Hold time 5 s (500 ticks). Steps at 3 s, 5 s (inside the hold) and
# 14 s (well after it, even if the machine is slow to tick); the script
# plays for 17 s from the sensor's open.
script=$DT_TMP/steps.txt
sim_script "$script" "3 quiet" "1 2000" "1 quiet" "1 2000" "8 quiet" "2 2000" "1 quiet"
play_seconds=17
app_settings alertHoldWindow=5 popupDisplayTime=1
started=$SECONDS
app_start KESTRIN_SIM_SCRIPT="$script"
win=$(app_window)
show_advanced_page "$win"

# Count the popup's showings while the script plays, and a good while after.
count=0
shown=0
popup=
watch_until=$((started + play_seconds + 10))
while ((SECONDS < watch_until || shown)); do
    [[ -n "$popup" ]] || popup=$(popup_window) || popup=
    if [[ -n "$popup" ]] && is_viewable "$popup"; then
        if ((!shown)); then
            count=$((count + 1))
            shown=1
            dt_log "alert popup $count"
            ((count == 1)) && screenshot panel-advanced-live "$win"
            ((count <= 2)) || break
        fi
    else
        shown=0
    fi
    ((SECONDS < watch_until + 60)) || fail "the alert popup stayed up for more than a minute"
    sleep 0.05
done
app_running || fail "the app ended while the simulated sensor played"
((count == 2)) ||
    fail "three steps, the second inside the 5 s hold time, should raise exactly 2 alert popups; saw $count"
dt_log "motion checks passed"
