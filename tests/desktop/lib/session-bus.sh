# shellcheck shell=bash
# D-Bus pieces of a test desktop, sourced by lib/desktop-env.sh (whose
# clean-up ends everything started here) and shared by the X11 desktops of
# lib/x11-desktops.sh and the Wayland sessions: a session bus and a private
# system bus, readiness of the notification server and of the
# StatusNotifierItem tray, the tray item and its menu, and dbus-monitor
# captures to read afterwards.
#
# For a test on a desktop without a bus of its own (openbox):
#   bus_start                      a session bus of the test's own, exported in
#                                  DBUS_SESSION_BUS_ADDRESS (no service files:
#                                  nothing starts on demand)
#   bus_standin [--notifications [--server-name NAME]] [--file-manager]
#                                  the stand-in notification server and/or file
#                                  manager; their calls go to BUS_CALLS, one a line
#   bus_monitor                    dbus-monitor of the whole bus into BUS_MONITOR
#   bus_calls_have TEXT            a call line of the stand-ins contains TEXT
#   bus_owned NAME                 a client owns the bus name NAME
# Desktop profiles bring their own bus (dt_session_bus_start) and their own
# servers, and can still use bus_monitor, bus_notify_call and bus_owned.
#
# A desktop's own session bus:
#   dt_session_bus_start SERVICE...
#                                  a session bus that starts on demand only the
#                                  given services, as a real session of that
#                                  desktop offers them (its notification server,
#                                  its file manager and what its programs need to
#                                  run), so no test depends on what else is
#                                  installed. Each SERVICE is a D-Bus service file
#                                  of the system's (/usr/share/dbus-1/services)
#                                  named with or without ".service", or a path to
#                                  one; a missing one fails the test. Exports
#                                  DBUS_SESSION_BUS_ADDRESS. Without a SERVICE,
#                                  every service the system has (dbus-daemon
#                                  --session). What the bus started on demand is
#                                  in DT_SESSION_BUS_LOG ("Activating service
#                                  name='...'" lines).
#   dt_session_bus_services        the names the bus can start, one a line
#   dt_session_bus_service_is NAME can the bus start NAME on demand?
#
# Uses from the harness: dt_spawn LOG CMD... (starts CMD in a process group
# of its own, killed when the test ends; sets DT_LAST_PID), wait_for
# SECONDS WHAT CMD..., fail MESSAGE, dt_gone PID (is a process gone?),
# DT_TMP, DT_TIMEOUT, DT_SOURCE_DIR and DT_BINARY_DIR.
#
# Services the bus starts on demand inherit the bus's environment, not the
# caller's: export HOME and the XDG_* variables of the test desktop before
# dt_session_bus_start.

BUS_CALLS=$DT_TMP/bus-calls.log
BUS_MONITOR=$DT_TMP/bus-monitor.log
BUS_STANDIN=$DT_BINARY_DIR/kestrin-desktop-standin

# dt_bus_daemon KIND ARGS...: starts dbus-daemon in the foreground of a
# group of our own (so every service it starts on demand goes with it);
# sets DT_BUS_ADDRESS to its address.
dt_bus_daemon() {
    local kind=$1 file=$DT_TMP/$1-bus.address pid
    shift
    : >"$file"
    dt_spawn "$DT_TMP/$kind-bus.log" dbus-daemon --nofork --nopidfile --print-address=3 "$@" 3>"$file"
    pid=$DT_LAST_PID
    local deadline=$((SECONDS + DT_TIMEOUT))
    until [[ -s "$file" ]]; do
        dt_gone "$pid" && fail "the $kind bus ended at start: $(tail -n 3 "$DT_TMP/$kind-bus.log")"
        ((SECONDS < deadline)) || fail "timed out waiting for the $kind bus to print its address"
        sleep 0.05
    done
    DT_BUS_ADDRESS=$(head -n 1 "$file")
}

DT_SESSION_BUS_LOG=$DT_TMP/session-bus.log
DT_SERVICE_DIRS=(/usr/share/dbus-1/services /usr/local/share/dbus-1/services)

# dt_service_file SERVICE: the path of a service file, by name or path.
dt_service_file() {
    local name=${1%.service}.service dir
    if [[ $1 == */* ]]; then
        [[ -f $1 ]] && echo "$1"
        return
    fi
    for dir in "${DT_SERVICE_DIRS[@]}"; do
        [[ -f $dir/$name ]] && { echo "$dir/$name"; return; }
    done
    return 1
}

dt_session_bus_start() {
    if (($# == 0)); then
        dt_bus_daemon session --session
        export DBUS_SESSION_BUS_ADDRESS=$DT_BUS_ADDRESS
        return
    fi
    local dir=$DT_TMP/session-services conf=$DT_TMP/session-bus.conf service file
    mkdir -p "$dir"
    for service in "$@"; do
        file=$(dt_service_file "$service") ||
            fail "the D-Bus service $service is not installed; 'scripts/deps.sh test' installs the desktops"
        ln -sf "$file" "$dir/$(basename "$file")"
    done
    chmod a+rx "$dir"
    cat >"$conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$dir</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="service_start_timeout">120000</limit>
  <limit name="auth_timeout">240000</limit>
</busconfig>
EOF
    chmod a+r "$conf"
    dt_bus_daemon session --config-file="$conf"
    export DBUS_SESSION_BUS_ADDRESS=$DT_BUS_ADDRESS
}

dt_session_bus_services() {
    dt_bus_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.ListActivatableNames |
        grep -o "'[^']*'" | tr -d "'"
}

# dt_session_bus_service_is NAME: can the bus start NAME on demand?
dt_session_bus_service_is() { [[ $'\n'$(dt_session_bus_services)$'\n' == *$'\n'"$1"$'\n'* ]]; }

# dt_system_bus_start: a private system bus that lets everyone do anything
# (some desktop shells will not start without a system bus); exports
# DBUS_SYSTEM_BUS_ADDRESS.
dt_system_bus_start() {
    local conf=$DT_TMP/system-bus.conf
    cat >"$conf" <<'EOF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
    dt_bus_daemon system --config-file="$conf"
    export DBUS_SYSTEM_BUS_ADDRESS=$DT_BUS_ADDRESS
}

# dt_bus_call DEST PATH METHOD ARGS...: a method call on the session bus;
# prints the reply as gdbus shows it.
dt_bus_call() {
    local dest=$1 path=$2 method=$3
    shift 3
    gdbus call --session --timeout 5 --dest "$dest" --object-path "$path" --method "$method" "$@"
}

# dt_bus_property DEST PATH INTERFACE NAME: prints a property's value.
dt_bus_property() {
    dt_bus_call "$1" "$2" org.freedesktop.DBus.Properties.Get "$3" "$4"
}

# dt_bus_name_owner NAME: the PID of the process that owns a bus name;
# fails while nobody owns it. Asks nothing that could start a service.
dt_bus_name_owner() {
    local owner
    owner=$(dt_bus_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner "$1" 2>/dev/null) ||
        return 1
    owner=${owner#*\'}
    owner=${owner%%\'*}
    dt_bus_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID "$owner" |
        sed -n 's/^(uint32 \([0-9]*\),)$/\1/p'
}

# dt_bus_name_owned_by NAME COMMAND: does a process of that command name
# (as in /proc/PID/comm, which keeps its first 15 characters) own the bus
# name?
dt_bus_name_owned_by() {
    local pid
    pid=$(dt_bus_name_owner "$1") && [[ -n "$pid" && $(cat "/proc/$pid/comm" 2>/dev/null) == "${2:0:15}" ]]
}

# dt_wait_notification_server COMMAND: waits until a process of that
# command name owns org.freedesktop.Notifications. (With several servers
# installed, an early call can start the wrong one on demand: wait for the
# desktop's own.)
dt_wait_notification_server() {
    wait_for "$DT_TIMEOUT" "$1 to own org.freedesktop.Notifications" \
        dt_bus_name_owned_by org.freedesktop.Notifications "$1"
}

# Is a StatusNotifierItem host (a tray) registered with the watcher?
dt_sni_host_ready() {
    [[ $(dt_bus_property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered 2>/dev/null) == "(<true>,)" ]]
}

dt_wait_sni_host() {
    wait_for "$DT_TIMEOUT" "a StatusNotifierItem host registered (IsStatusNotifierHostRegistered)" dt_sni_host_ready
}

# dt_sni_items: the watcher's RegisteredStatusNotifierItems, one a line
# (each "SERVICE/PATH", or a bus name).
dt_sni_items() {
    dt_bus_property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null |
        grep -o "'[^']*'" | tr -d "'"
}

# dt_sni_item_of PID: prints the registered item of a process, as
# "SERVICE PATH"; fails while it has none.
dt_sni_item_of() {
    local item service path owner
    while read -r item; do
        [[ -n "$item" ]] || continue
        if [[ $item == */* ]]; then
            service=${item%%/*}
            path=/${item#*/}
        else
            service=$item
            path=/StatusNotifierItem
        fi
        owner=$(dt_bus_name_owner "$service" 2>/dev/null) || continue
        if [[ $owner == "$1" ]]; then
            echo "$service $path"
            return 0
        fi
    done < <(dt_sni_items)
    return 1
}

# dt_monitor_start FILE [MATCH...]: captures the session bus with
# dbus-monitor into FILE (all traffic without MATCH rules) and waits until
# the monitor is attached.
dt_monitor_start() {
    local file=$1
    shift
    : >"$file"
    dt_spawn "$file" dbus-monitor --session --monitor "$@"
    # The monitor's first message is the bus's NameLost of its own unique
    # name, sent once the bus has made it a monitor.
    wait_for "$DT_TIMEOUT" "dbus-monitor to attach to the session bus" grep -aq 'member=NameLost' "$file"
}

# dt_monitor_calls FILE INTERFACE MEMBER: the method calls of that
# interface and member in a capture, one block each (the header line and
# its argument lines), blocks separated by a line "--".
dt_monitor_calls() {
    awk -v want="interface=$2; member=$3" '
        /^(method call|method return|signal|error)/ {
            if (keep) print "--"
            keep = ($1 == "method" && $2 == "call" && index($0, want) > 0)
        }
        keep { print }' "$1"
}

# dt_sni_call "SERVICE PATH" METHOD ARGS...: a method of a
# StatusNotifierItem, as a tray host calls it (Activate X Y on a left
# click, SecondaryActivate X Y on a middle click).
dt_sni_call() {
    local service path
    read -r service path <<<"$1"
    dt_bus_call "$service" "$path" "org.kde.StatusNotifierItem.$2" "${@:3}"
}

# dt_sni_menu_path "SERVICE PATH": the object path of the item's dbusmenu.
dt_sni_menu_path() {
    local service path
    read -r service path <<<"$1"
    dt_bus_property "$service" "$path" org.kde.StatusNotifierItem Menu | sed -n "s/^(<objectpath '\(.*\)'>,)\$/\1/p"
}

# dt_sni_menu_entries "SERVICE PATH": the top level of the item's menu as
# a tray host reads it (com.canonical.dbusmenu GetLayout), "ID LABEL" one
# entry a line; separators and entries without a label are left out.
dt_sni_menu_entries() {
    local service path menu
    read -r service path <<<"$1"
    menu=$(dt_sni_menu_path "$1") && [[ -n "$menu" ]] || return 1
    dt_bus_call "$service" "$menu" com.canonical.dbusmenu.AboutToShow 0 >/dev/null 2>&1 || true
    dt_bus_call "$service" "$menu" com.canonical.dbusmenu.GetLayout 0 1 '[]' |
        grep -oE "<\(([0-9]+), \{[^}]*'label': <'[^']*'>" |
        sed -E "s/^<\(([0-9]+), .*'label': <'([^']*)'>\$/\1 \2/"
}

# dt_sni_menu_click "SERVICE PATH" ID: a click on a menu entry, as the
# tray host sends it.
dt_sni_menu_click() {
    local service path menu
    read -r service path <<<"$1"
    menu=$(dt_sni_menu_path "$1") && [[ -n "$menu" ]] || return 1
    dt_bus_call "$service" "$menu" com.canonical.dbusmenu.Event "$2" clicked '<0>' 0 >/dev/null
}

# --- A bus of the test's own, with stand-ins for the desktop's services.

bus_start() {
    command -v dbus-daemon >/dev/null || fail "dbus-daemon is missing; 'scripts/deps.sh test' installs it"
    dt_bus_daemon session --config-file="$DT_SOURCE_DIR/tests/dbusstandin/private-session.conf"
    export DBUS_SESSION_BUS_ADDRESS=$DT_BUS_ADDRESS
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

bus_monitor() {
    command -v dbus-monitor >/dev/null || fail "dbus-monitor is missing; 'scripts/deps.sh test' installs it"
    dt_monitor_start "$BUS_MONITOR"
}

bus_calls_have() { [[ -s "$BUS_CALLS" ]] && grep -aqF -- "$1" "$BUS_CALLS"; }

# bus_notify_call TEXT: the dbus-monitor record of the Notify call whose body
# is TEXT (the call and its arguments, one record), or nothing.
bus_notify_call() {
    dt_monitor_calls "$BUS_MONITOR" org.freedesktop.Notifications Notify |
        awk -v want="string \"$1\"" '
            found { next }
            /^--$/ { if (index(rec, want)) found = 1; else rec = ""; next }
            { rec = (rec == "" ? $0 : rec "\n" $0) }
            END { if (found || index(rec, want)) print rec }'
}
