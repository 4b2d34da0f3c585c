/*
 * Turns the session's environment variables into a SessionFacts, derives a platform from them and
 * puts it into QT_QPA_PLATFORM, which Qt reads when the application object is made.
 * choosePlatform() and the two tests it uses work on the facts alone, so they give the same answer
 * for the same facts. Reading the environment is left to sessionFacts(), the X server check and
 * the two queries at the end. The event loop pair is separate: what chooseQtEventLoop() returns
 * has to be handed to restoreEventLoopChoice().
 */
#include "platformchoice.h"

#include "base/logging.h"

#ifndef Q_OS_WIN
// Xlib last: its macros (Bool, Status) clash with Qt's headers.
#include <X11/Xlib.h>
#endif

const char *const nativeWaylandLimits =
    "Native Wayland limits: the compositor places the popup (not in its corner), "
    "need not keep it on top and may give it the keyboard focus; the full-screen test "
    "and the window switch use only what the desktop offers over D-Bus";

namespace {

bool xServerAnswers()
{
#ifdef Q_OS_WIN
    return false;
#else
    if (qgetenv("DISPLAY").isEmpty())
        return false;
    // DISPLAY may name a server that is gone, so only a real connection counts; it is closed at
    // once.
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
#endif
}

} // namespace

bool isWlrootsSession(const SessionFacts &facts)
{
    if (!facts.swaySocket.isEmpty())
        return true;
    // The variable is a colon-separated list and whole entries are compared in lower case:
    // "Hyprland" and "sway:wlroots" match, "swayish" does not.
    for (const QByteArray &name : facts.currentDesktop.toLower().split(':')) {
        if (name == "sway" || name == "hyprland" || name == "river" || name == "wayfire" || name == "labwc")
            return true;
    }
    return false;
}

bool isWaylandSession(const SessionFacts &facts)
{
    // A session type that is set decides alone: "x11" gives false even when WAYLAND_DISPLAY is
    // set.
    if (!facts.sessionType.isEmpty())
        return facts.sessionType == "wayland";
    return !facts.waylandDisplay.isEmpty();
}

PlatformChoice choosePlatform(const SessionFacts &facts)
{
    PlatformChoice choice;
    if (!facts.qpaPlatform.isEmpty()) {
        // The prefix also covers "wayland-egl". The platform stays empty on this path, so the
        // user's value is not overwritten.
        choice.nativeWayland = facts.qpaPlatform.startsWith("wayland");
        if (isWaylandSession(facts))
            choice.reason = QStringLiteral("Wayland session: platform \"%1\" as QT_QPA_PLATFORM asks")
                                .arg(QString::fromLocal8Bit(facts.qpaPlatform));
        return choice;
    }
    if (!isWaylandSession(facts))
        return choice;
    // Both XWayland branches choose xcb; the wlroots test changes only the reason logged.
    if (facts.xServerAnswers && isWlrootsSession(facts)) {
        choice.platform = "xcb";
        choice.reason = QStringLiteral(
            "Wayland session (wlroots): running through XWayland (xcb), so the popup, a window the "
            "window manager leaves alone, keeps its corner, shape and opacity, stays above other "
            "windows and takes no focus");
    } else if (facts.xServerAnswers) {
        choice.platform = "xcb";
        choice.reason = QStringLiteral(
            "Wayland session: running through XWayland (xcb), so the popup keeps its corner, "
            "shape, stay-on-top and no-focus");
    } else {
        choice.platform = "wayland";
        choice.nativeWayland = true;
        choice.reason = QStringLiteral(
            "Wayland session without XWayland: running as a native Wayland client");
    }
    return choice;
}

SessionFacts sessionFacts()
{
    SessionFacts facts;
    facts.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    facts.sessionType = qgetenv("XDG_SESSION_TYPE");
    facts.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    facts.currentDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    facts.swaySocket = qgetenv("SWAYSOCK");
    // Comes after the fields it tests are filled. Where it is skipped, choosePlatform() returns
    // before looking at the answer, so no connection is wasted.
    if (facts.qpaPlatform.isEmpty() && isWaylandSession(facts))
        facts.xServerAnswers = xServerAnswers();
    return facts;
}

void applyPlatformChoice()
{
    const PlatformChoice choice = choosePlatform(sessionFacts());
    if (!choice.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.platform);
    // Said once at every start, also without --verbose: which platform the
    // program runs on and what that leaves out matters when the popup
    // misbehaves.
    if (!choice.reason.isEmpty())
        qCInfo(lcApp).noquote() << choice.reason;
    if (choice.nativeWayland)
        qCInfo(lcApp).noquote() << nativeWaylandLimits;
}

bool chooseQtEventLoop()
{
    // A variable set to an empty value also counts as the user's decision.
    if (qEnvironmentVariableIsSet("QT_NO_GLIB"))
        return false;
    qputenv("QT_NO_GLIB", "1");
    return true;
}

void restoreEventLoopChoice(bool chosen)
{
    // False means the value was the user's own, which must stay for programs started later.
    if (chosen)
        qunsetenv("QT_NO_GLIB");
}

bool inWaylandSession()
{
    SessionFacts facts;
    facts.sessionType = qgetenv("XDG_SESSION_TYPE");
    facts.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    return isWaylandSession(facts);
}

bool inWlrootsSession()
{
    SessionFacts facts;
    facts.currentDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    facts.swaySocket = qgetenv("SWAYSOCK");
    // Both must hold: a SWAYSOCK left over in a session of type "x11" gives false.
    return inWaylandSession() && isWlrootsSession(facts);
}
