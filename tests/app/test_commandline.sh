#!/usr/bin/env bash
# The command line is answered before the program touches anything: --help
# and --version print and end with 0, an unknown option or a stray argument
# prints the usage on standard error and ends with 2, --history prints the
# alert history. None of them needs a display (none is set here), opens the
# sensor, reads the settings or takes the single-instance lock.
#   test_commandline.sh BUILD_DIR VERSION
set -eu -o pipefail
build=$1
version=$2
app=$build/kestrin-control
sim=$build/libkestrin-simsensor.so
# A build with AddressSanitizer needs its runtime first of all.
asan=$(ldd "$app" | awk '/libasan\.so/ && !found { print $3; found = 1 }')
preload=${asan:+$asan:}$sim
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-cmdline.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

#   arguments             code  stdout must hold           stderr must hold
cases=(
    "--help|0|Usage: |"
    "-h|0|--version|"
    "--version|0|kestrin-control $version|"
    "-v|0|kestrin-control $version|"
    "--help|0|--hidden|"
    "--help|0|--history|"
    "--help|0|--verbose|"
    "--bogus|2||Unknown option 'bogus'."
    "-platform offscreen --bogus|2||Usage: "
    "--help=x|2||Unexpected value after '--help'."
    "stray|2||Unexpected argument 'stray'."
)
for row in "${cases[@]}"; do
    IFS='|' read -r args code want_out want_err <<<"$row"
    home=$tmp/home
    rm -rf "$home"
    mkdir -p "$home/config" "$home/data" "$home/run"
    chmod 700 "$home/run"
    status=0
    # shellcheck disable=SC2086 # the arguments are split on purpose
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS \
        HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_RUNTIME_DIR="$home/run" LD_PRELOAD="$preload" KESTRIN_SIM_LOG="$home/sim.log" \
        timeout 60 "$app" $args >"$tmp/out" 2>"$tmp/err" || status=$?
    out=$(cat "$tmp/out")
    err=$(cat "$tmp/err")
    [[ $status == "$code" ]] || fail "'$args' should end with $code, got $status; stderr: $err"
    [[ -z $want_out || $out == *"$want_out"* ]] || fail "'$args' should print '$want_out', printed: $out"
    [[ -z $want_err || $err == *"$want_err"* ]] || fail "'$args' should say '$want_err' on stderr, said: $err"
    if ((code == 0)); then
        [[ -z $err ]] || fail "'$args' should write nothing on stderr, wrote: $err"
    else
        [[ -z $out ]] || fail "'$args' should write nothing on stdout, wrote: $out"
        [[ $err == *"--version"* ]] || fail "'$args' should print the usage with the options, said: $err"
    fi
    # No hidapi call, no settings or data file, no lock.
    [[ ! -s $home/sim.log ]] || fail "'$args' reached the sensor: $(head -n 3 "$home/sim.log")"
    left=$(find "$home/config" "$home/data" "$home/run" -mindepth 1 | head -n 3)
    [[ -z $left ]] || fail "'$args' left files behind: $left"
done

# --history prints the alerts of the last seven days from the history file,
# newest first by time (whatever their order in the file), in local time to
# the second, with what went out; without a display or the sensor, and
# without changing the file (not even a damaged one, which it reports with
# code 1, printing the lines that read back).

home=$tmp/history-home
rm -rf "$home"
mkdir -p "$home/config" "$home/data" "$home/run" "$home/state/kestrin-control"
chmod 700 "$home/run"
file=$home/state/kestrin-control/alerts.log
# Two hours east of UTC, as a POSIX rule (no time zone data needed): the
# file's UTC times must show shifted.
export TZ=XST-2

history() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS \
        HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run" \
        LD_PRELOAD="$preload" KESTRIN_SIM_LOG="$home/sim.log" \
        timeout 60 "$app" --history >"$tmp/out" 2>"$tmp/err"
}

# No file yet.
history || fail "--history without a file ended with $?: $(cat "$tmp/err")"
[[ $(cat "$tmp/out") == "No alerts in the last 7 days." ]] || fail "--history without a file printed: $(cat "$tmp/out")"

now=$(date +%s)
utc() { date -u -d "@$1" +%Y-%m-%dT%H:%M:%S.000Z; }
label() {
    local day
    day=$(date -d "@$1" +%F)
    if [[ $day == $(date -d "@$now" +%F) ]]; then
        echo "Today $(date -d "@$1" +%H:%M:%S)"
    elif [[ $day == $(date -d "@$((now - 86400))" +%F) ]]; then
        echo "Yesterday $(date -d "@$1" +%H:%M:%S)"
    else
        LC_ALL=C date -d "@$1" "+%a %-d %b %H:%M:%S"
    fi
}
old=$((now - 8 * 86400))
three=$((now - 3 * 86400))
yesterday=$((now - 86400))
recent=$((now - 120))
# The clock was set back for a while: the recent alert came before an
# older one in the file.
{
    echo "# kestrin-control alert history 1"
    echo "$(utc $old) popup=1 sound=1 switch=1"
    echo "$(utc $recent) popup=1 sound=1 switch=0"
    echo "$(utc $three) popup=0 sound=0 switch=0"
    echo "$(utc $yesterday) popup=1 sound=0 switch=1"
} >"$file"
before=$(sha256sum "$file")

history || fail "--history ended with $?: $(cat "$tmp/err")"
expected="$(label $recent) popup, sound
$(label $yesterday) popup, switch
$(label $three) nothing ticked"
[[ $(cat "$tmp/out") == "$expected" ]] || fail "--history printed:
$(cat "$tmp/out")
expected:
$expected"
[[ -z $(cat "$tmp/err") ]] || fail "--history wrote on stderr: $(cat "$tmp/err")"
[[ $(sha256sum "$file") == "$before" ]] || fail "--history changed the file"

# A torn line (a failed append) costs only itself: the others are printed,
# the damage reported with code 1, the file left for the program to mend.
printf '%s\n%s\n%s' "# kestrin-control alert history 1" "$(utc $recent) popup=1 sound=1 switch=0" \
    "$(utc $((now - 60)) | cut -c1-12)" >"$file"
before=$(sha256sum "$file")
status=0
history || status=$?
((status == 1)) || fail "--history on a torn line should end with 1, got $status"
[[ $(cat "$tmp/out") == "$(label $recent) popup, sound" ]] || fail "--history on a torn line printed: $(cat "$tmp/out")"
[[ $(cat "$tmp/err") == *"is damaged: 1 lines left out"* ]] || fail "--history did not report the torn line: $(cat "$tmp/err")"
[[ $(sha256sum "$file") == "$before" ]] || fail "--history changed the file with a torn line"

# What is not a history of ours, a FIFO too (never opened, so nothing
# waits for a writer): reported, left in place for the program to set aside.
for kind in foreign fifo; do
    rm -f "$file"
    if [[ $kind == fifo ]]; then mkfifo "$file"; else printf 'not a history\n' >"$file"; fi
    status=0
    history || status=$?
    ((status == 1)) || fail "--history on a $kind file should end with 1, got $status"
    [[ -z $(cat "$tmp/out") ]] || fail "--history on a $kind file printed: $(cat "$tmp/out")"
    [[ $(cat "$tmp/err") == *"is damaged; the program sets it aside"* ]] ||
        fail "--history did not report the $kind file: $(cat "$tmp/err")"
done
[[ -p $file ]] || fail "--history moved the FIFO"
rm -f "$file"

[[ ! -s $home/sim.log ]] || fail "--history reached the sensor"
left=$(find "$home/config" "$home/data" "$home/run" -mindepth 1 | head -n 3)
[[ -z $left ]] || fail "--history left files behind: $left"
echo "command line checks passed"
