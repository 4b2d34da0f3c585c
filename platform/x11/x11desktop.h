#pragma once

// The X11 side of the desktop services: key injection with XTest, showing
// the desktop through the window manager, the full-screen test and the
// foreground process through EWMH properties, with the monitor that holds
// the window from RandR. Everything degrades quietly without an X server.

#include <cstddef>
#include <string>

#include "platform/keyinput.h"

void x11SendKeyEvent(const KeyInput &input);

// Asks the window manager to show the desktop with the EWMH client message
// _NET_SHOWING_DESKTOP, where the root window's _NET_SUPPORTED lists it.
// False (nothing sent) where it does not, or without an X server.
bool x11ShowDesktop();

// The name the X11 window manager gives itself (_NET_SUPPORTING_WM_CHECK's
// _NET_WM_NAME): "KWin", "Xfwm4", wlrootsWindowManager...; empty without.
std::string x11WindowManager();
// The X11 window manager of the wlroots compositors (sway), on XWayland.
constexpr const char *wlrootsWindowManager = "wlroots wm";

// Minimises every window the user works in (normal, dialog and utility
// windows not yet hidden) by the ICCCM request to the window manager,
// where _NET_CLIENT_LIST lists windows. KWin leaves its show-desktop mode
// as soon as a new window opens, the file manager's, and gives every
// window back; a minimised window stays minimised. False without an X
// server or window list.
bool x11MinimiseWindows();

// Makes an unmapped top-level window a notification that window managers
// leave alone when they show the desktop: _NET_WM_WINDOW_TYPE notification
// (with splash after it, for window managers that know no notification
// type), kept out of the task bar and the pager, and never given the input
// focus. Run it before each map: a window manager drops _NET_WM_STATE when a
// window is withdrawn. Mutter keeps only desktop and dock windows through
// show-desktop, but puts docks below a full-screen window: there the window
// is a dock only when the desktop is about to be shown (throughShowDesktop),
// which takes the full-screen window out of the way too. Under the X11
// window manager of wlroots (sway), which places and focuses every window
// it manages, the window is one it does not manage (override-redirect).
void x11MakeNotificationWindow(unsigned long window, bool throughShowDesktop);
// The primary monitor's free area: the RandR monitor marked primary (the
// X screen without RandR monitors) within the window manager's work area.
// False without an X server.
bool x11PrimaryFreeArea(int &x, int &y, int &width, int &height);

// True when the active window is topmost (above or full screen) and, with
// its frame, at least as wide and as high as the monitor that holds it.
bool x11IsFullScreenInPlay();
bool x11ForegroundProcessName(char *processName, std::size_t size);

// Module names reach the hook library cut to this many characters, as the
// Windows module name query cuts them.
constexpr std::size_t moduleNameMaxLength = 59;

// The module name of a process: the base name of /proc/PID/exe, or
// /proc/PID/comm where the executable link cannot be read. Empty when the
// process is gone.
std::string moduleNameOfProcess(long pid);

// Copies name (UTF-8), cut to moduleNameMaxLength characters and to the
// buffer without splitting a character, NUL-terminated into out. False
// (out untouched) when not one character fits.
bool storeModuleName(const std::string &name, char *out, std::size_t size);
