#!/usr/bin/env bash
# Every debug and warning line of the program is in a logging category, and
# its debug lines are written only when asked for: the same run (start with
# the sensor and the hook library, a save with OK, alerts over a full-screen
# window, a settings file with a damaged line) writes none of them as a user
# starts it, yet its warnings and its notes said once; all of them with
# --verbose or with QT_LOGGING_RULES="kestrin.*.debug=true"; and none of
# either with "kestrin.*=false", which wins over --verbose. The program's
# debug texts are taken from its sources, so a new line outside a category
# fails here too.
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"
# shellcheck source=lib/fullscreen.sh
source "$(dirname "$0")/lib/fullscreen.sh"

staged=$DT_BINARY_DIR/tests/hooklib/program
[[ -x $staged/kestrin-control ]] || fail "the program with the test hook library is missing from $staged (build first)"

# The first text of every debug line, and of every debug and warning line,
# in the sources, up to any escape.
source_texts() {
    grep -rhoE "qC?($1)\\([^)]*\\)[^;]*<< *\"[^\"]+\"" "$DT_SOURCE_DIR"/{app,base,sensor,detect,alerts,panel,platform} |
        sed -E 's/^[^"]*"([^"\\]*).*/\1/' | sed -E 's/^ +//; s/ +$//' | awk 'length > 2' | sort -u
}
texts=$DT_TMP/texts
debug_texts=$DT_TMP/debug-texts
source_texts 'Debug|Warning' >"$texts"
source_texts Debug | comm -23 - <(source_texts Warning) >"$debug_texts"
(($(wc -l <"$texts") > 30)) || fail "found only $(wc -l <"$texts") debug texts in the sources"
(($(wc -l <"$debug_texts") > 20)) || fail "found only $(wc -l <"$debug_texts") debug-only texts in the sources"

script=$DT_TMP/steps.txt
steps=()
for _ in $(seq 15); do steps+=("4 quiet" "1 2000"); done
sim_script "$script" "${steps[@]}" "1 quiet"

desktop_start
# Each run: how it is asked (rules|arguments) and what it writes (all: the
# debug lines, warnings: only warnings, none).
runs=("|-|warnings" "|--verbose|all" "kestrin.*.debug=true|-|all" "kestrin.*=false|--verbose|none")
for run in "${runs[@]}"; do
    IFS='|' read -r rules arguments expect <<<"$run"
    APP_LOG_ARGS=()
    [[ $arguments == - ]] || APP_LOG_ARGS=("$arguments")
    : >"$APP_LOG"
    hooklog=$DT_TMP/hook.log
    : >"$hooklog"
    app_settings alertHoldWindow=1 popupDisplayTime=2
    # A line that does not parse: the program sets the file aside, with a
    # warning, and goes on with the rest.
    echo "this is no setting" >>"$APP_SETTINGS_FILE"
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
    what="with QT_LOGGING_RULES=\"$rules\" and arguments \"${APP_LOG_ARGS[*]}\""
    if [[ $expect == all ]]; then
        for line in "HookLib?  true" "Feature Report" "image file opened!" "QPixmap saved" \
                    "Full Screen or Maximized Window In Play" "dll true" "name=  xev" "Unhook!"; do
            grep -aqF -- "$line" <<<"$log" || fail "the run $what should log \"$line\""
        done
        dt_log "$what: $(wc -l <<<"$log") lines"
    else
        quiet=$debug_texts
        [[ $expect == none ]] && quiet=$texts
        while read -r text; do
            found=$(awk -v t="$text" '{ sub(/^ +/, "") } index($0, t) == 1 { print; exit }' <<<"$log")
            if [[ -n $found ]]; then
                fail "\"$found\" is written $what"
            fi
        done <"$quiet"
        if [[ $expect == warnings ]]; then
            grep -aq '^settings file damaged: ' <<<"$log" || fail "the warnings are missing $what: $(tr '\n' '|' <<<"$log")"
            grep -aq '^Over a full-screen window the warning is ' <<<"$log" ||
                fail "the note said once on the full-screen warning is missing $what: $(tr '\n' '|' <<<"$log")"
        fi
        dt_log "$what: what is left: $(tr '\n' '|' <<<"$log")"
    fi
done
dt_log "logging checks passed"
