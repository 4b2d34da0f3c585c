#!/usr/bin/env bash
# Every debug and warning line of the program is in a logging category: the same run
# (start with the sensor and the hook library, a save with OK, alerts over
# a full-screen window) writes its debug lines with QT_LOGGING_RULES unset,
# and none of them with "kestrin.*=false". The program's debug texts are
# taken from its sources, so a new line outside a category fails here too.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"
# shellcheck source=lib/fullscreen.sh
source "$(dirname "$0")/lib/fullscreen.sh"

staged=$DT_BINARY_DIR/tests/hooklib/program
[[ -x $staged/kestrin-control ]] || fail "the program with the test hook library is missing from $staged (build first)"

# The first text of every debug and warning line in the sources, up to any
# escape.
texts=$DT_TMP/texts
grep -rhoE 'qC?(Debug|Warning)\([^)]*\)[^;]*<< *"[^"]+"' "$DT_SOURCE_DIR"/{app,sensor,detect,alerts,panel,platform} |
    sed -E 's/^[^"]*"([^"\\]*).*/\1/' | sed -E 's/^ +//; s/ +$//' | awk 'length > 2' | sort -u >"$texts"
(($(wc -l <"$texts") > 30)) || fail "found only $(wc -l <"$texts") debug texts in the sources"

script=$DT_TMP/steps.txt
steps=()
for _ in $(seq 15); do steps+=("4 quiet" "1 2000"); done
sim_script "$script" "${steps[@]}" "1 quiet"

desktop_start
#   rules
runs=("" "kestrin.*=false")
for rules in "${runs[@]}"; do
    : >"$APP_LOG"
    hooklog=$DT_TMP/hook.log
    : >"$hooklog"
    app_settings alertHoldWindow=1 popupDisplayTime=2
    app_start KESTRIN_SIM_SCRIPT="$script" KESTRIN_HOOK_LOG="$hooklog" KESTRIN_BUILD_DIR="$staged" \
        QT_LOGGING_RULES="$rules"
    win=$(app_window)
    wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window
    click_bottom_button "$win" ok
    wait_for "$DT_TIMEOUT" "OK to hide the panel" is_unmapped "$win"
    pointer_to 960 400
    fullscreen_xev
    wait_for 60 "an alert over the full-screen window to be hooked and released" \
        grep -aq '^UnhookFromProcess xev$' "$hooklog"
    xev=$(tail -n 1 "$DT_GROUPS")
    kill -TERM "$APP_PID"
    app_wait_exit
    kill -TERM -- "-$xev" 2>/dev/null || true
    log=$(grep -av '^--- run' "$APP_LOG")
    if [[ -z $rules ]]; then
        for line in "HookLib?  true" "Feature Report" "image file opened!" "QPixmap saved" \
                    "Full Screen or Maximized Window In Play" "dll true" "name=  xev" "Unhook!"; do
            grep -aqF -- "$line" <<<"$log" || fail "the run without rules should log \"$line\""
        done
        dt_log "without rules: $(wc -l <<<"$log") lines"
    else
        while read -r text; do
            found=$(awk -v t="$text" '{ sub(/^ +/, "") } index($0, t) == 1 { print; exit }' <<<"$log")
            if [[ -n $found ]]; then
                fail "\"$found\" is written although QT_LOGGING_RULES=\"$rules\""
            fi
        done <"$texts"
        dt_log "with \"$rules\": what is left: $(tr '\n' '|' <<<"$log")"
    fi
done
dt_log "logging checks passed"
