#!/usr/bin/env bash
# One copy per user: a second start shows the running copy's panel (hidden
# in the tray or not) and ends with code 0, leaving one tray icon; after the
# running copy is killed, its lock is stale and the next start runs; a lock
# or socket deleted while a copy runs is made again; a start with another
# user's runtime folder runs beside it.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

# The app's tray icons embedded in trayer.
tray_icon_count() {
    local w n=0
    for w in $(app_visible_windows); do
        has_ancestor_class "$w" trayer && n=$((n + 1))
    done
    echo "$n"
}
panel_count() { xdotool search --onlyvisible --name "^$APP_TITLE\$" 2>/dev/null | wc -l; }
panel_count_is() { [[ $(panel_count) == "$1" ]]; }

# second_start [VAR=value...]: a start that must hand over and end with 0.
second_start() {
    local status=0
    HOME=$APP_HOME XDG_CONFIG_HOME=$APP_CONFIG XDG_DATA_HOME=$APP_DATA XDG_RUNTIME_DIR=$APP_RUNTIME \
        KESTRIN_BUILD_DIR=$DT_BINARY_DIR KESTRIN_SIM_ABSENT=1 \
        timeout 60 "$DT_SOURCE_DIR/scripts/run-simulated.sh" --verbose >>"$APP_LOG" 2>&1 || status=$?
    [[ $status == 0 ]] || fail "a second start should end with code 0, got $status"
}

desktop_start
app_start
first=$APP_PID
win=$(app_window)
wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window

# Hidden in the tray, shown, and under another window: each time the second
# start brings the panel up and ends.
#   before
cases=(hidden shown covered)
for before in "${cases[@]}"; do
    case $before in
        hidden)
            click_bottom_button "$win" cancel
            wait_for "$DT_TIMEOUT" "Cancel to hide the panel" is_unmapped "$win"
            ;;
        covered)
            dt_spawn "$DT_TMP/xmessage.log" xmessage -geometry 900x700+0+0 -title kestrin-cover "covering window"
            wait_for "$DT_TIMEOUT" "a window to cover the panel" xdotool search --onlyvisible --name '^kestrin-cover$'
            cover=$(xdotool search --onlyvisible --name '^kestrin-cover$' | head -n 1)
            xdotool windowactivate --sync "$cover" 2>/dev/null || true
            wait_for "$DT_TIMEOUT" "the covering window active" is_active "$cover"
            ;;
    esac
    second_start
    wait_for "$DT_TIMEOUT" "the panel shown after a second start ($before before)" is_viewable "$win"
    wait_for "$DT_TIMEOUT" "the panel active after a second start ($before before)" is_active "$win"
    app_running || fail "the first copy ended after a second start ($before before)"
    [[ $(tray_icon_count) == 1 ]] || fail "$(tray_icon_count) tray icons after a second start ($before before)"
    panel_count_is 1 || fail "$(panel_count) panels after a second start ($before before)"
done
screenshot singleinstance-raised

# A crash leaves the lock and the socket behind.
kill -KILL "$first"
app_wait_exit
[[ -e $APP_RUNTIME/kestrin-control.lock ]] || fail "the killed copy should have left its lock file"
wait_for "$DT_TIMEOUT" "the killed copy's tray icon to go" not tray_icon_window
app_start
app_window >/dev/null
wait_for "$DT_TIMEOUT" "a tray icon after taking over the stale lock" tray_icon_window
[[ $(awk 'NR == 1' "$APP_RUNTIME/kestrin-control.lock") == "$APP_PID" ]] ||
    fail "the lock should now name the new copy $APP_PID"
second_start
app_running || fail "the copy that took over the stale lock ended after a second start"
[[ $(tray_icon_count) == 1 ]] || fail "$(tray_icon_count) tray icons after a start beside the new copy"

# The lock, then the socket deleted while the copy runs (a cleaner of the
# runtime folder): each is made again, and a second start still only
# brings up the running copy's panel.
for lost in kestrin-control.lock kestrin-control.socket; do
    rm -f "${APP_RUNTIME:?}/$lost"
    wait_for "$DT_TIMEOUT" "$lost made again by the running copy" test -e "$APP_RUNTIME/$lost"
    second_start
    app_running || fail "the running copy ended after a second start with $lost deleted"
    [[ $(tray_icon_count) == 1 ]] || fail "$(tray_icon_count) tray icons after a second start with $lost deleted"
    panel_count_is 1 || fail "$(panel_count) panels after a second start with $lost deleted"
done
[[ $(awk 'NR == 1' "$APP_RUNTIME/kestrin-control.lock") == "$APP_PID" ]] ||
    fail "the lock made again should name the running copy $APP_PID"

# Another user: a runtime folder of its own, so a copy of its own.
other=$DT_TMP/other
mkdir -p "$other/run" "$other/config"
chmod 700 "$other/run"
app_start XDG_RUNTIME_DIR="$other/run" XDG_CONFIG_HOME="$other/config"
wait_for "$DT_TIMEOUT" "a second panel for another user" panel_count_is 2
wait_for "$DT_TIMEOUT" "a second tray icon for another user" eval '[[ $(tray_icon_count) == 2 ]]'
screenshot singleinstance-two-users
dt_log "single instance checks passed"
