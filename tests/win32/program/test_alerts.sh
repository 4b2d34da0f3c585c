#!/usr/bin/env bash
# Alerts of the Windows program under Wine, from the simulated sensor in
# hidapi's place: the guard state becomes "Guarding", a step in the sensor's
# readings raises the popup at the bottom right of the work area, and the
# chime plays (captured through ALSA's file plugin: the very samples of the
# shipped sound).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

script=$WT_TMP/step.txt
sim_script "$script" "6 quiet" "1 2000" "60 quiet"
settings_clear
settings_store soundEnabled=true popupDisplayTime=10
capture=$WT_TMP/chime.raw
sound_capture "$capture"
program_copy --sim "$script"
app_start
win=$(panel_ready)
wait_for "$WT_TIMEOUT" "the guard state \"Guarding\" with the simulated sensor" log_has "Guard state: Guarding"
screenshot guarding "$win"

wait_for "$WT_TIMEOUT" "the popup after the step in the readings" popup_window
popup=$(popup_window)
# Picture 0 (talvo.png, 684 x 528) at size 20: a fifth of the work area's
# height, in the picture's proportions, in its bottom right corner.
read -r ax ay aw ah < <(workarea)
h=$((ah * 20 / 100))
w=$((ah * 20 * 684 / (100 * 528)))
want="$((ax + aw - w)) $((ay + ah - h)) $w $h"
got=$(geometry "$popup")
[[ "$got" == "$want" ]] || fail "the popup (picture 0, size 20) should be at x y w h = $want (bottom right of the work area $ax $ay $aw $ah), is $got"
screenshot popup

# The chime: the WAV's samples, as played.
chime_played() {
    python3 - "$WT_SOURCE/resources/sounds/doorbell1.wav" "$capture" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as w:
    frames = w.readframes(w.getnframes())
try:
    played = open(sys.argv[2], "rb").read()
except FileNotFoundError:
    sys.exit(1)
sys.exit(0 if frames in played else 1)
PY
}
wait_for "$WT_TIMEOUT" "the chime in the captured sound output ($capture)" chime_played
app_running || fail "the program ended during the alert"
wt_log "alert checks passed"
