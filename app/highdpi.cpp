#include "highdpi.h"

#include <QGuiApplication>

#ifndef Q_OS_WIN
#include <X11/Xlib.h>

#include <cstring>
#endif

namespace {

// Does the X server's resource database set Xft.dpi, the font DPI that
// Xfce, GNOME and KDE write for their scale settings? (Never on Windows.)
bool xftDpiSet()
{
#ifdef Q_OS_WIN
    return false;
#else
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    const char *resources = XResourceManagerString(dpy);
    const bool set = resources && std::strstr(resources, "Xft.dpi:");
    XCloseDisplay(dpy);
    return set;
#endif
}

} // namespace

void enableHighDpiScaling()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Where the desktop sets Xft.dpi, the scale is its exact ratio to 96:
    // the panel's layout is in fixed pixels, and a scale rounded to a whole
    // number would leave the fonts scaled by the rest (1.25 rounded to 1
    // keeps fonts at 1.25), cutting texts. Without it Qt would go by the
    // screen's physical size, a few percent off 96 on many screens, so the
    // factor is rounded there, as Qt does by default: 1x stays exactly 1x.
    if (xftDpiSet())
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}
