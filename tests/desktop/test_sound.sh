#!/usr/bin/env bash
# The chime: "Test Indicator" with "Play Sound" ticked plays the alert
# sound into the PulseAudio null sink, where its monitor records it.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start --sound

app_settings popupEnabled=false soundEnabled=true
app_start
win=$(app_window)

rec=$DT_TMP/monitor.raw
record_sink "$rec"

loud "$rec" && fail "the sink was not silent before the alert (peak $(peak "$rec"))"
click_test_indicator "$win"
wait_for "$DT_TIMEOUT" "the chime in $SINK's monitor (peak above 3000 of 32767)" loud "$rec"
dt_log "chime recorded, peak $(peak "$rec")"
popup_window >/dev/null && fail "a popup showed although \"Notification Popup\" was not ticked"
app_running || fail "the app ended while playing the chime"
dt_log "sound checks passed"
