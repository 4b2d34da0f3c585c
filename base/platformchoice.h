#pragma once

// The Qt platform for this session, chosen before the application object
// exists. In a Wayland session Qt would run the program as a native
// Wayland client, where the compositor places the popup, need not keep it
// on top and may give it the keyboard focus. Through XWayland (the xcb
// platform) the popup keeps its place, shape, stay-on-top and no-focus
// (under wlroots compositors as a window their X11 window manager leaves
// alone), so that is taken whenever an X server answers,
// unless the user named a platform in QT_QPA_PLATFORM.

#include <QByteArray>
#include <QString>

// What the environment says about the session.
struct SessionFacts
{
    QByteArray qpaPlatform;     // QT_QPA_PLATFORM as the user set it
    QByteArray sessionType;     // XDG_SESSION_TYPE
    QByteArray waylandDisplay;  // WAYLAND_DISPLAY
    bool xServerAnswers = false; // an X server (XWayland in a Wayland session) accepts us on DISPLAY
    QByteArray currentDesktop;  // XDG_CURRENT_DESKTOP
    QByteArray swaySocket;      // SWAYSOCK
};

// True when the facts name a wlroots compositor (sway and its kin): sway's
// IPC socket, or the desktop's name.
bool isWlrootsSession(const SessionFacts &facts);

struct PlatformChoice
{
    QByteArray platform;    // what QT_QPA_PLATFORM is set to; empty: left alone
    bool nativeWayland = false; // the program runs as a Wayland client
    QString reason;         // the log line naming the choice and why; empty in an X11 session
};

// True when the facts describe a Wayland session: XDG_SESSION_TYPE says so,
// or it is unset and a Wayland display is named.
bool isWaylandSession(const SessionFacts &facts);

PlatformChoice choosePlatform(const SessionFacts &facts);

// The facts of this process's environment (it asks the X server on DISPLAY
// in a Wayland session only).
SessionFacts sessionFacts();

// Chooses the platform for this process, sets QT_QPA_PLATFORM accordingly
// and writes the reason once. Call before the application object exists.
void applyPlatformChoice();

// Makes the application object, about to be made, run Qt's own event loop
// instead of GLib's, unless the user's QT_NO_GLIB already decides. The
// program wakes a hundred times a second all day, and GLib's loop
// prepares, queries and checks each of its sources on every wake-up, the
// more work the more descriptors the program watches; nothing in the
// program needs GLib's loop. Returns whether it set QT_NO_GLIB, which
// restoreEventLoopChoice() then takes back out of the environment that
// programs started later inherit.
bool chooseQtEventLoop();
void restoreEventLoopChoice(bool chosen);

// True when this process runs in a Wayland session, whatever platform Qt
// took there.
bool inWaylandSession();

// True when this process runs under a wlroots compositor (sway).
bool inWlrootsSession();

// The line written once when the program runs as a native Wayland client.
extern const char *const nativeWaylandLimits;
