# shellcheck shell=bash
# A private stage for injected USB device events, sourced by the tests
# that plug and unplug devices: the calling script runs again inside a
# network and mount namespace of its own (unshare -n -m), where a tmpfs on
# /run with /run/udev/control makes libudev listen to the "udev" source,
# and udev_send (uevent_send.py) plays udevd. Nothing outside the
# namespace sees the events. Needs root; where that or unshare is not
# allowed, the test is skipped (77).
#   source private-udev.sh; private_udev_enter "$@"

PRIVATE_UDEV_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# private_udev_enter ARGS...: the script's own arguments.
private_udev_enter() {
    if [[ "${KESTRIN_PRIVATE_UDEV:-}" != 1 ]]; then
        if [[ $(id -u) -ne 0 ]]; then
            echo "SKIP: needs root to make a private network and mount namespace (unshare -n -m)"
            exit 77
        fi
        if ! unshare -n -m --propagation private true 2>/dev/null; then
            echo "SKIP: unshare -n -m is not permitted here, so device events cannot be injected privately"
            exit 77
        fi
        command -v python3 >/dev/null || { echo "FAIL: python3 is missing (scripts/deps.sh test)" >&2; exit 1; }
        KESTRIN_PRIVATE_UDEV=1 exec unshare -n -m --propagation private bash "$0" "$@"
    fi
    mount -t tmpfs -o mode=755 tmpfs /run
    mkdir -p /run/udev
    touch /run/udev/control
}

# udev_send [--count N] [--gap-ms MS] ACTION VENDOR PRODUCT DEVPATH:
# prints the monotonic time of the first event sent.
udev_send() { python3 "$PRIVATE_UDEV_DIR/uevent_send.py" "$@"; }

# The sensor's own device, for the sourcing scripts.
# shellcheck disable=SC2034
UDEV_SENSOR=(2047 0301 /devices/pci0000:00/0000:00:14.0/usb1/1-3)
