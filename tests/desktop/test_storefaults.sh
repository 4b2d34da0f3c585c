#!/usr/bin/env bash
# The settings file from outside: a FIFO or a 2 MiB file in its place does
# not hold up the start (the panel comes up with the defaults and the file
# is renamed aside); OK on a read-only store and on a full one keeps the
# panel up with a message, and the store keeps what it had.
# As root the store's folder becomes a small tmpfs in a mount namespace of
# the test's own; otherwise the read-only case uses file permissions and the
# full one is skipped.
# Root passes every permission check, so there only a mount makes a store
# read-only; without one the save failures are skipped.
if [[ $(id -u) == 0 && -z "${KESTRIN_PRIVATE_MOUNTS:-}" ]] &&
    unshare -m --propagation private bash -c \
        'd=$(mktemp -d) && mount -t tmpfs -o size=4k tmpfs "$d" && umount "$d" && rmdir "$d"' 2>/dev/null; then
    KESTRIN_PRIVATE_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
# shellcheck source=lib/desktop-env.sh
source "$(dirname "$0")/lib/desktop-env.sh" "$@"

STORE_FOLDER=$(dirname "$APP_SETTINGS_FILE")
message_window() { xdotool search --onlyvisible --name '^Settings not saved$' 2>/dev/null | head -n 1; }
has_message() { [[ -n $(message_window) ]]; }

app_stop() {
    kill -TERM "$APP_PID" 2>/dev/null || true
    app_wait_exit
}

desktop_start

# A start with something other than a settings file in place.
#   what     make it
starts=(
    "fifo    mkfifo"
    "2MiB    big"
)
for row in "${starts[@]}"; do
    read -r what how <<<"$row"
    rm -rf "$STORE_FOLDER"
    mkdir -p "$STORE_FOLDER"
    case $how in
        mkfifo) mkfifo "$APP_SETTINGS_FILE" ;;
        big)
            app_settings popupOpacity=80
            head -c $((2 * 1024 * 1024)) /dev/zero | tr '\0' 'x' | sed 's/^/padding=/' >>"$APP_SETTINGS_FILE"
            ;;
    esac
    app_start
    win=$(app_window)
    [[ -e "$APP_SETTINGS_FILE.damaged" && ! -e "$APP_SETTINGS_FILE" ]] ||
        fail "the $what should have been renamed aside to $APP_SETTINGS_FILE.damaged"
    if [[ $how == mkfifo ]]; then
        [[ -p "$APP_SETTINGS_FILE.damaged" ]] || fail "the FIFO should be renamed, not copied"
    fi
    rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$APP_PID/status")
    dt_log "$what in place: panel up, peak memory ${rss} kB"
    screenshot_settled "storefaults-start-$what" "$win"
    app_stop
done

# OK on a store that cannot take the save.
rm -rf "$STORE_FOLDER"
app_settings kestrinTrigLevel=40
before=$(cat "$APP_SETTINGS_FILE")
cases=(read-only full)
for store in "${cases[@]}"; do
    if [[ -z "${KESTRIN_PRIVATE_MOUNTS:-}" ]] && [[ $store == full || $(id -u) == 0 ]]; then
        dt_log "SKIP $store store: needs a private tmpfs mount (root with mount namespaces)"
        continue
    fi
    if [[ -n "${KESTRIN_PRIVATE_MOUNTS:-}" ]]; then
        mount -t tmpfs -o size=64k,mode=0700 tmpfs "$STORE_FOLDER" || fail "could not mount a tmpfs on $STORE_FOLDER"
        printf '%s\n' "$before" >"$APP_SETTINGS_FILE"
        case $store in
            read-only) mount -o remount,ro "$STORE_FOLDER" ;;
            full) dd if=/dev/zero of="$STORE_FOLDER/fill" bs=4k 2>/dev/null || true ;;
        esac
    else
        chmod a-w "$APP_SETTINGS_FILE" "$STORE_FOLDER"
    fi
    app_start
    win=$(app_window)
    wait_for "$DT_TIMEOUT" "the app's tray icon embedded in trayer" tray_icon_window
    click_bottom_button "$win" ok
    wait_for "$DT_TIMEOUT" "a message that the settings were not saved ($store store)" has_message
    is_viewable "$win" || fail "the panel should stay shown after a failed save ($store store)"
    screenshot "storefaults-$store"
    [[ $(cat "$APP_SETTINGS_FILE") == "$before" ]] || fail "the $store store should keep what it had"
    xdotool windowactivate --sync "$(message_window)" key Return 2>/dev/null || true
    wait_for "$DT_TIMEOUT" "the message to close" not has_message
    is_viewable "$win" || fail "the panel should stay shown after the message ($store store)"
    app_stop
    if [[ -n "${KESTRIN_PRIVATE_MOUNTS:-}" ]]; then
        umount "$STORE_FOLDER"
    else
        chmod u+w "$APP_SETTINGS_FILE" "$STORE_FOLDER"
    fi
done
dt_log "store fault checks passed"
