#!/usr/bin/env bash
# A private test desktop for trying things by hand: the X server, window
# manager and tray host of the desktop tests (tests/desktop/lib), on a free
# display, gone again when this script ends.
#   scripts/desktop-env.sh [--desktop=openbox|xfce|plasma|mate|cinnamon|lxqt] [--sound] [--free-keyboard] [COMMAND...]
# With a command, runs it on that desktop (DISPLAY set) and ends with it;
# without one, prints the display and waits for Ctrl-C. For example:
#   scripts/desktop-env.sh scripts/run-simulated.sh
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIN_BUILD_DIR:-$top/build}
options=()
while [[ "${1:-}" == --* ]]; do
    options+=("$1")
    shift
done
# shellcheck source-path=SCRIPTDIR/.. source=tests/desktop/lib/desktop-env.sh
source "$top/tests/desktop/lib/desktop-env.sh" "$build"
desktop_start "${options[@]}"
if (($#)); then
    status=0
    "$@" || status=$?
    exit "$status"
fi
echo "Test desktop on DISPLAY=$DISPLAY${PULSE_SERVER:+ PULSE_SERVER=$PULSE_SERVER}; Ctrl-C ends it." >&2
while :; do sleep 1; done
