#!/usr/bin/env bash
# Installs the Debian packages that are missing for the given purposes:
#   build    compilers, Qt 5, QCustomPlot, hidapi, libudev, X11, Google Benchmark
#   test     the desktop test harness: Xvfb, openbox, trayer, the Xfce and KDE
#            Plasma (X11) desktops, MATE, Cinnamon and LXQt (their panels,
#            notification servers and file managers), PulseAudio, X tools, a private session bus
#            (dbus-daemon, dbus-monitor, gdbus); dpkg-dev for the package test
#            (dpkg-shlibdeps); the Wayland desktops (GNOME Shell with the
#            AppIndicator extension, Plasma on kwin_wayland, XWayland, Qt's
#            Wayland platform, GTK for a Wayland-native client, the desktops' scale
#            settings: gsd-xsettings, kscreen-doctor); sway with mako, grim and wtype;
#            the desktops' file managers (Nautilus, Dolphin) and xdg-utils
#   windows  the mingw-w64 cross compiler for the Win32 sources
#   windows-exe  what scripts/windows-build.sh needs for the Windows program:
#            both thread models' mingw-w64 compilers, dpkg-source, make and perl
#            for Qt's sources, NSIS for the installer
#   wine     Wine (64-bit), which runs the Windows test programs
#   package  the checkers of the Debian package: lintian, desktop-file-validate
#   fuzz     clang with libFuzzer and its sanitizer runtimes
# Usage: scripts/deps.sh build [test] [windows] [windows-exe] [wine] [package] [fuzz]
set -euo pipefail

declare -A why=(
    [build]="to build Kestrin Control"
    [test]="to run the desktop tests (virtual X server, window manager, tray, sound)"
    [windows]="to compile the Windows sources"
    [windows-exe]="to build the Windows program and its installer"
    [wine]="to run the Windows test programs (about 100 MB to download)"
    [package]="to check the Debian package"
    [fuzz]="to build the fuzzers"
)
# qt5-gtk-platformtheme: Debian recommends it with Qt, so on Xfce and GNOME
# the program runs with Qt's GTK 3 theme, and the desktop tests do too.
declare -A packages=(
    [build]="cmake ninja-build g++ pkg-config qtbase5-dev qtmultimedia5-dev libqt5multimedia5-plugins
             libqcustomplot-dev libhidapi-dev libudev-dev libx11-dev libxtst-dev libxres-dev libxrandr-dev fonts-dejavu-core
             libbenchmark-dev libqt5svg5-dev"
    [test]="xvfb xauth openbox trayer xdotool x11-utils wmctrl pulseaudio pulseaudio-utils imagemagick
            python3 udev dpkg-dev procps
            dbus-daemon dbus-bin libglib2.0-bin x11-xserver-utils
            xfwm4 xfce4-panel xfce4-notifyd xfce4-settings thunar
            kwin-x11 plasma-workspace plasma-desktop dolphin
            gnome-shell gnome-shell-extension-appindicator gjs xwayland qtwayland5 util-linux
            kwin-wayland python3-gi gir1.2-glib-2.0 gir1.2-gtk-3.0 gnome-settings-daemon libkf5screen-bin
            qt5-gtk-platformtheme
            marco mate-panel mate-notification-daemon mate-settings-daemon caja
            cinnamon nemo xapp-sn-watcher lxqt-panel lxqt-notificationd
            sway mako-notifier grim wtype nautilus xdg-utils"
    [windows]="g++-mingw-w64-x86-64"
    [windows-exe]="g++-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-posix dpkg-dev make perl python3 xz-utils
                   cmake ninja-build nsis"
    [wine]="wine64 wine"
    [package]="dpkg-dev lintian desktop-file-utils"
    [fuzz]="clang libclang-rt-14-dev"
)

missing=()
for purpose in "$@"; do
    [[ -n "${packages[$purpose]:-}" ]] || { echo "deps.sh: unknown purpose '$purpose'" >&2; exit 2; }
    wanted=()
    for p in ${packages[$purpose]}; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || wanted+=("$p")
    done
    if ((${#wanted[@]})); then
        echo "Installing ${why[$purpose]}: ${wanted[*]}"
        missing+=("${wanted[@]}")
    fi
done
((${#missing[@]})) || exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "deps.sh: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same time (a second checkout's, the
# desktop's updater) holds dpkg's lock: wait for it instead of failing.
lock=(-o DPkg::Lock::Timeout=900)
"${sudo[@]}" apt-get "${lock[@]}" update -q
"${sudo[@]}" apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
