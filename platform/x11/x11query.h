#pragma once

// Small X queries of the desktop calls, which their tests ask as well.

#include <X11/Xlib.h>

#include <string>
#include <vector>

// The items of a window property of 32-bit format (longs in Xlib's API):
// empty when the property is missing, of another type or of another format.
std::vector<unsigned long> longProperty(Display *dpy, Window window, const char *name, Atom type,
                                        long maxItems = 1024);

// Does the server list its monitors through RandR (1.5 or later)?
bool hasRandrMonitors(Display *dpy);

// The window manager's name, as EWMH publishes it (_NET_WM_NAME of the
// root's _NET_SUPPORTING_WM_CHECK window); empty where none is published.
std::string windowManagerName(Display *dpy);
