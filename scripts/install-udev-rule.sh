#!/usr/bin/env bash
# Installs the udev rule that lets the user at the desktop open the Kestrin
# (/dev/hidraw* is root-only otherwise), unless a copy is in place already,
# and reloads udev when it runs. Never fails the caller: without root or
# sudo it says what to do instead.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rule=70-kestrin.rules
for dir in /etc/udev/rules.d /lib/udev/rules.d /usr/lib/udev/rules.d; do
    cmp -s "$top/packaging/$rule" "$dir/$rule" 2>/dev/null && exit 0
done
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "Kestrin sensor access: copy packaging/$rule to /etc/udev/rules.d as root to use the sensor as a normal user."
        exit 0
    fi
    sudo=(sudo)
fi
echo "Installing the udev rule $rule so that you can open the Kestrin sensor without root"
"${sudo[@]}" install -D -m 644 "$top/packaging/$rule" "/etc/udev/rules.d/$rule" || exit 0
if [[ -e /run/udev/control ]] && command -v udevadm >/dev/null; then
    "${sudo[@]}" udevadm control --reload || true
    "${sudo[@]}" udevadm trigger --subsystem-match=hidraw --action=change || true
fi
exit 0
