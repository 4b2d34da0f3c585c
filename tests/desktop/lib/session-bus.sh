# shellcheck shell=bash
# A private session bus for a desktop test, sourced after lib/desktop-env.sh
# (whose clean-up ends everything started here).
#
#   bus_start                      a session bus of the test's own, exported in
#                                  DBUS_SESSION_BUS_ADDRESS (no service files:
#                                  nothing starts on demand)
#   bus_standin [--notifications] [--file-manager]
#                                  the stand-in notification server and/or file
#                                  manager; their calls go to BUS_CALLS, one a line
#   bus_monitor                    dbus-monitor of the whole bus into BUS_MONITOR
#   bus_calls_have TEXT            a call line of the stand-ins contains TEXT
#   bus_owned NAME                 a client owns the bus name NAME
#
# Desktop profiles that bring their own bus (and their own servers) can
# still use bus_monitor and bus_owned.

BUS_CALLS=$DT_TMP/bus-calls.log
BUS_MONITOR=$DT_TMP/bus-monitor.log
BUS_STANDIN=$DT_BINARY_DIR/kestrin-desktop-standin

bus_start() {
    command -v dbus-daemon >/dev/null || fail "dbus-daemon is missing; 'scripts/deps.sh test' installs it"
    local out=$DT_TMP/bus.address
    : >"$out"
    dt_spawn "$out" dbus-daemon --config-file="$DT_SOURCE_DIR/tests/dbusstandin/private-session.conf" \
        --nofork --print-address=1
    wait_for "$DT_TIMEOUT" "the private session bus to print its address" test -s "$out"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$out")
    export DBUS_SESSION_BUS_ADDRESS
    dt_log "session bus at $DBUS_SESSION_BUS_ADDRESS"
}

bus_owned() {
    [[ $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null) == "(true,)" ]]
}

bus_standin() {
    [[ -x "$BUS_STANDIN" ]] || fail "$BUS_STANDIN is missing (build first)"
    : >>"$BUS_CALLS"
    local out=$DT_TMP/standin.out arg
    dt_spawn "$out" "$BUS_STANDIN" --log "$BUS_CALLS" "$@"
    for arg in "$@"; do
        case $arg in
            --notifications) wait_for "$DT_TIMEOUT" "the stand-in notification server" bus_owned org.freedesktop.Notifications ;;
            --file-manager) wait_for "$DT_TIMEOUT" "the stand-in file manager" bus_owned org.freedesktop.FileManager1 ;;
        esac
    done
}

bus_monitoring() { [[ -s "$BUS_MONITOR" ]] && grep -aq 'member=NameLost' "$BUS_MONITOR"; }
bus_monitor() {
    command -v dbus-monitor >/dev/null || fail "dbus-monitor is missing; 'scripts/deps.sh test' installs it"
    : >"$BUS_MONITOR"
    dt_spawn "$BUS_MONITOR" dbus-monitor --session
    # Becoming a monitor, it gives up its unique name: from then on it sees all.
    wait_for "$DT_TIMEOUT" "dbus-monitor to watch the bus" bus_monitoring
}

bus_calls_have() { [[ -s "$BUS_CALLS" ]] && grep -aqF -- "$1" "$BUS_CALLS"; }

# bus_notify_call TEXT: the dbus-monitor record of the Notify call whose body
# is TEXT (the call and its arguments, one record), or nothing.
bus_notify_call() {
    awk -v text="$1" '
        /^method call/ { if (rec ~ /member=Notify/ && index(rec, "string \"" text "\"")) { print rec; found = 1; exit } rec = $0; next }
        /^(signal|method return|error)/ { if (rec ~ /member=Notify/ && index(rec, "string \"" text "\"")) { print rec; found = 1; exit } rec = ""; next }
        rec != "" { rec = rec "\n" $0 }
        END { if (!found && rec ~ /member=Notify/ && index(rec, "string \"" text "\"")) print rec }' "$BUS_MONITOR"
}
