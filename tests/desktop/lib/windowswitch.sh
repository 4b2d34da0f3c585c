# shellcheck shell=bash
# Helpers for the window switch tests; sourced after lib/desktop-env.sh.
#
#   showing_desktop                 the root's _NET_SHOWING_DESKTOP is 1
#   leave_showing_desktop           asks the window manager to end it, and waits
#   drop_supported ATOM             takes ATOM out of the root's _NET_SUPPORTED, as
#                                   if the window manager did not offer it
#   fake_xdg_open DIR LOG [--through]
#                                   puts an xdg-open into DIR that appends its
#                                   arguments to LOG (put DIR first in the app's
#                                   PATH); --through: then runs the system's
#   path_without_openers DIR        fills DIR with links to every program on PATH
#                                   but xdg-open and gio (the app's ways to open
#                                   a file manager), for a PATH=DIR that has none
#   motion_every SECONDS FILE       a simulated sensor script with a step of
#                                   motion every SECONDS seconds
#   file_manager_window             the id of a shown window of a real file
#                                   manager (Thunar, Caja, Nemo, Dolphin,
#                                   Nautilus), by its WM_CLASS
#   out_of_sight WID                the window is unmapped or hidden
#                                   (_NET_WM_STATE_HIDDEN: minimised)

showing_desktop() { [[ $(xprop -root _NET_SHOWING_DESKTOP 2>/dev/null) == *" = 1" ]]; }

leave_showing_desktop() {
    wmctrl -k off
    wait_for "$DT_TIMEOUT" "_NET_SHOWING_DESKTOP to be 0" not showing_desktop
}

drop_supported() {
    python3 - "$1" <<'PY' || fail "could not take $1 out of _NET_SUPPORTED"
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                 ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
root = x.XDefaultRootWindow(d)
supported = x.XInternAtom(d, b"_NET_SUPPORTED", 0)
drop = x.XInternAtom(d, sys.argv[1].encode(), 0)
XA_ATOM = 4
kind, fmt, count, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
if x.XGetWindowProperty(d, root, supported, 0, 4096, 0, XA_ATOM, ctypes.byref(kind), ctypes.byref(fmt),
                        ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
    sys.exit(1)
atoms = [a for a in ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[: count.value] if a != drop]
values = (ctypes.c_ulong * len(atoms))(*atoms)
x.XChangeProperty(d, root, supported, XA_ATOM, 32, 0, values, len(atoms))
x.XSync(d, 0)
PY
}

fake_xdg_open() {
    mkdir -p "$1"
    : >>"$2"
    printf '#!/bin/sh\necho "$@" >>"%s"\n' "$2" >"$1/xdg-open"
    [[ ${3:-} != --through ]] || echo 'exec /usr/bin/xdg-open "$@"' >>"$1/xdg-open"
    chmod +x "$1/xdg-open"
}

path_without_openers() {
    mkdir -p "$1"
    local dir f
    local IFS=:
    for dir in $PATH; do
        for f in "$dir"/*; do
            [[ -x "$f" && ! -d "$f" && ${f##*/} != xdg-open && ${f##*/} != gio && ! -e "$1/${f##*/}" ]] && ln -s "$f" "$1/${f##*/}"
        done
    done
    return 0
}

motion_every() {
    local steps=() i
    for ((i = 0; i < 20; i++)); do steps+=("$(($1 - 1)) quiet" "1 2000"); done
    sim_script "$2" "${steps[@]}" "1 quiet"
}

DT_FILE_MANAGERS='^(thunar|Thunar|caja|Caja|nemo|Nemo|dolphin|org.gnome.Nautilus|Nautilus|nautilus)$'
file_manager_window() {
    local id
    id=$(xdotool search --onlyvisible --class "$DT_FILE_MANAGERS" 2>/dev/null | head -n 1)
    [[ -n $id ]] && echo "$id"
}

out_of_sight() { is_unmapped "$1" || [[ $(prop "$1" _NET_WM_STATE) == *_NET_WM_STATE_HIDDEN* ]]; }
