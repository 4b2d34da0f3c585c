#!/usr/bin/env bash
# Motion while a full-screen window is in front: no popup, the tray message
# instead (said once in the log, with the way the app warns there), seen on
# a capture of the whole screen over the window, and the overlay hook (the
# test library) is handed the process name of that window, then released
# after the visible time.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"
# shellcheck source=lib/fullscreen.sh
source "$(dirname "$0")/lib/fullscreen.sh"

desktop_start
# A copy of the program laid out as installed, with the test hook library in
# its own library folder (tests/hooklib/CMakeLists.txt).
staged=$DT_BINARY_DIR/tests/hooklib/program
[[ -x $staged/kestrin-control ]] || fail "the program with the test hook library is missing from $staged (build first)"

# Motion every 8 s, so alerts keep coming once the full-screen window is in
# front, however long the set-up takes. The tray message stays 5 s (time
# for its screenshot on a busy machine) and the hook is released before
# the next alert.
script=$DT_TMP/steps.txt
steps=()
for _ in $(seq 15); do steps+=("7 quiet" "1 2000"); done
sim_script "$script" "${steps[@]}" "1 quiet"
app_settings alertHoldWindow=1 popupDisplayTime=5
hooklog=$DT_TMP/hook.log
: >"$hooklog"
app_start KESTRIN_SIM_SCRIPT="$script" KESTRIN_HOOK_LOG="$hooklog" KESTRIN_BUILD_DIR="$staged"
app_window >/dev/null
wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window
[[ $(grep -a -m1 '^HookLib?' "$APP_LOG") == "HookLib?  true" ]] ||
    fail "the app should have loaded the test hook library: $(grep -a -m1 '^HookLib?' "$APP_LOG")"

# Keep the pointer off the tray icon, whose tool tip is a window of the
# same type as the tray message.
pointer_to 960 400
fullscreen_xev
covers_screen() { [[ $(geometry "$1") == "0 0 $SCREEN_W $SCREEN_H" ]]; }
wait_for "$DT_TIMEOUT" "xev to cover the screen" covers_screen "$FULLSCREEN_WIN"
# A popup of an alert from before may still be up for its 5 s.
wait_for "$DT_TIMEOUT" "any popup from before the full-screen window to close" not popup_window
# On the screen nothing but the full-screen window (no tray message up).
covered() { import -window root "$DT_TMP/fullscreen.png" && (($(not_white "$DT_TMP/fullscreen.png") < 5000)); }
wait_for "$DT_TIMEOUT" "a capture of the screen to show only the full-screen window" covered
before=$(not_white "$DT_TMP/fullscreen.png")
hooked_before=$(grep -ac '^HookIntoProcess' "$hooklog" || true)

# From here on every alert is a full-screen one.
wait_tray_balloon
screenshot_settled tray-message "$BALLOON_WIN"
# What a person sees: the message drawn over the full-screen window.
shows_warning() {
    import -window root "$ARTIFACTS/fullscreen-warning.png" &&
        (($(not_white "$ARTIFACTS/fullscreen-warning.png") > before + 3000))
}
wait_for "$DT_TIMEOUT" "a capture of the screen to show the tray message over the full-screen window (see fullscreen-warning.png)" shows_warning
dt_log "over the full-screen window $(not_white "$ARTIFACTS/fullscreen-warning.png") pixels are not the window's white (before the alert: $before)"
hooked() { (($(grep -ac '^HookIntoProcess xev$' "$hooklog") > hooked_before)); }
wait_for "$DT_TIMEOUT" "the hook library to receive HookIntoProcess xev (log: $(tr '\n' ';' <"$hooklog"))" hooked
wait_for "$DT_TIMEOUT" "the hook to be released after the visible time (UnhookFromProcess xev)" \
    grep -aq '^UnhookFromProcess xev$' "$hooklog"
grep -aqx 'Full Screen or Maximized Window In Play' "$APP_LOG" ||
    fail "the app should log \"Full Screen or Maximized Window In Play\""
# Which way it warns, and the fall-back to the tray's balloon, each said once.
for line in "Over a full-screen window the warning is the tray's message balloon: there is no notification server" \
    "No notification server on the session bus (none owns or starts org.freedesktop.Notifications): messages go to the tray's own balloon"; do
    said=$(grep -acxF "$line" "$APP_LOG" || true)
    ((said == 1)) || fail "the app should say once \"$line\", said it $said times"
done
popup_window >/dev/null && fail "a popup showed while a full-screen window was in front"
app_running || fail "the app ended during the full-screen checks"
dt_log "hook calls: $(tr '\n' ';' <"$hooklog" | cut -c1-200)"
dt_log "full-screen checks passed"
