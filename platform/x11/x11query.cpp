/*
 * Reads window properties and the RandR version over a display connection that the caller opens
 * and keeps. Property data comes back in memory that Xlib allocates, so it is copied into a C++
 * value and freed before the return. The window manager's name takes two reads, first the root's
 * check window and then the name on that window.
 */
#include "x11query.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

std::vector<unsigned long> longProperty(Display *dpy, Window window, const char *name, Atom type,
                                        long maxItems)
{
    std::vector<unsigned long> items;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char *data = nullptr;
    const Atom property = XInternAtom(dpy, name, False);
    // Success alone proves little: Xlib also returns it for a missing property or another type, so
    // type and format are compared before the data is used.
    if (XGetWindowProperty(dpy, window, property, 0, maxItems, False, type, &actualType,
                           &actualFormat, &count, &bytesAfter, &data) == Success
        && data && actualType == type && actualFormat == 32) {
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

bool hasRandrMonitors(Display *dpy)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XRRQueryExtension(dpy, &eventBase, &errorBase) && XRRQueryVersion(dpy, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 5));
}

std::string windowManagerName(Display *dpy)
{
    const auto check = longProperty(dpy, DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    if (check.empty())
        return {};
    std::string name;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char *data = nullptr;
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    // The length counts 32-bit units, so 256 allows a name of up to 1024 bytes.
    if (XGetWindowProperty(dpy, Window(check.front()), XInternAtom(dpy, "_NET_WM_NAME", False), 0, 256, False,
                           utf8, &actualType, &actualFormat, &count, &bytesAfter, &data) == Success
        && data && actualType == utf8 && actualFormat == 8)
        name.assign(reinterpret_cast<const char *>(data), count);
    if (data)
        XFree(data);
    return name;
}
