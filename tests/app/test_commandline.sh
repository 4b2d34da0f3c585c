#!/usr/bin/env bash
# The command line is answered before the program touches anything: --help
# and --version print and end with 0, an unknown option or a stray argument
# prints the usage on standard error and ends with 2. None of them needs a
# display (none is set here), opens the sensor, reads the settings or takes
# the single-instance lock.
#   test_commandline.sh BUILD_DIR VERSION
set -eu -o pipefail
build=$1
version=$2
app=$build/kestrin-control
sim=$build/libkestrin-simsensor.so
# A build with AddressSanitizer needs its runtime first of all.
asan=$(ldd "$app" | awk '/libasan\.so/ { print $3; exit }')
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
echo "command line checks passed"
