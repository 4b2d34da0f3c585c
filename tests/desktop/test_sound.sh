#!/usr/bin/env bash
# The chime: "Test Indicator" with "Play Sound" ticked plays the alert
# sound into the PulseAudio null sink, where its monitor records it.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

desktop_start --sound
command -v parec >/dev/null || fail "parec is missing; 'scripts/deps.sh test' installs it"

app_settings alertEnabled=true popupEnabled=false soundEnabled=true windowSwitchEnabled=false \
    userPopupLocation=1 popupOpacity=60 popupSize=20 userPopupImage=0 kestrinSensitivity=25 \
    kestrinTrigLevel=50 alertHoldWindow=10 popupDisplayTime=3
app_start
win=$(app_window)

rec=$DT_TMP/monitor.raw
: >"$rec"
dt_spawn "$rec" parec -d "$SINK.monitor" --raw --format=s16le --rate=22050 --channels=1 --latency-msec=20
wait_for "$DT_TIMEOUT" "parec to attach to $SINK.monitor" dt_recording

# The largest sample value recorded so far.
peak() {
    python3 - "$rec" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("h", data[: len(data) // 2 * 2])
print(max((abs(s) for s in samples), default=0))
PY
}
loud() { (($(peak) > 3000)); }

loud && fail "the sink was not silent before the alert (peak $(peak))"
click_test_indicator "$win"
wait_for "$DT_TIMEOUT" "the chime in $SINK's monitor (peak above 3000 of 32767)" loud
dt_log "chime recorded, peak $(peak)"
popup_window >/dev/null && fail "a popup showed although \"Notification Popup\" was not ticked"
app_running || fail "the app ended while playing the chime"
dt_log "sound checks passed"
