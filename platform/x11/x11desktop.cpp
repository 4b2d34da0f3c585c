#include "x11desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "x11query.h"

namespace {

// The program's own connection for these queries, opened on first use; a
// failed open is tried again next time.
Display *display()
{
    static Display *connection = nullptr;
    if (!connection)
        connection = XOpenDisplay(nullptr);
    return connection;
}

// The window in front may be gone by the time it is asked about. Xlib's
// default handler ends the process on such an error, so the queries run
// with a handler that only notes it; each failed call reports itself.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

class QuietErrors
{
public:
    explicit QuietErrors(Display *dpy) : dpy(dpy), previous(XSetErrorHandler(ignoreError)) {}
    ~QuietErrors()
    {
        XSync(dpy, False);
        XSetErrorHandler(previous);
    }
    QuietErrors(const QuietErrors &) = delete;
    QuietErrors &operator=(const QuietErrors &) = delete;

private:
    Display *dpy;
    int (*previous)(Display *, XErrorEvent *);
};

KeySym keySymOf(std::uint16_t virtualKey)
{
    switch (virtualKey) {
    case VirtualKeyLeftWindows: return XK_Super_L;
    case VirtualKeyD: return XK_d;
    case VirtualKeyE: return XK_e;
    default: return NoSymbol;
    }
}

Window activeWindow(Display *dpy)
{
    const auto items = longProperty(dpy, DefaultRootWindow(dpy), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    return items.empty() ? None : Window(items.front());
}

bool isTopmost(Display *dpy, Window window)
{
    const Atom above = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);
    const Atom fullScreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
    for (unsigned long state : longProperty(dpy, window, "_NET_WM_STATE", XA_ATOM)) {
        if (state == above || state == fullScreen)
            return true;
    }
    return false;
}

// A rectangle on the X screen, in root coordinates.
struct Area
{
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;
};

long overlap(const Area &a, const Area &b)
{
    const long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// The window with the window manager's frame around it.
bool outerArea(Display *dpy, Window window, Area &area)
{
    XWindowAttributes attributes;
    const auto extents = longProperty(dpy, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (extents.size() == 4) {
        if (!XGetWindowAttributes(dpy, window, &attributes))
            return false;
        int rootX = 0;
        int rootY = 0;
        Window child = None;
        if (!XTranslateCoordinates(dpy, window, attributes.root, 0, 0, &rootX, &rootY, &child))
            return false;
        area.x = long(rootX) - attributes.border_width - long(extents[0]);
        area.y = long(rootY) - attributes.border_width - long(extents[2]);
        area.width = long(attributes.width) + 2L * attributes.border_width + long(extents[0]) + long(extents[1]);
        area.height = long(attributes.height) + 2L * attributes.border_width + long(extents[2]) + long(extents[3]);
        return true;
    }
    // No extents announced: the frame is the ancestor just below the root.
    Window frame = window;
    for (;;) {
        Window root = None;
        Window parent = None;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, frame, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == None || parent == root)
            break;
        frame = parent;
    }
    if (!XGetWindowAttributes(dpy, frame, &attributes))
        return false;
    area.x = attributes.x;
    area.y = attributes.y;
    area.width = long(attributes.width) + 2L * attributes.border_width;
    area.height = long(attributes.height) + 2L * attributes.border_width;
    return true;
}

struct Monitor
{
    Area area;
    bool primary = false;
};

// The monitors RandR lists (1.5 or later), active ones only; empty without.
std::vector<Monitor> randrMonitors(Display *dpy)
{
    std::vector<Monitor> found;
    if (!hasRandrMonitors(dpy))
        return found;
    int count = 0;
    XRRMonitorInfo *monitors = XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count);
    if (!monitors)
        return found;
    for (int i = 0; i < count; ++i) {
        if (monitors[i].width > 0 && monitors[i].height > 0)
            found.push_back({{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height},
                             monitors[i].primary != 0});
    }
    XRRFreeMonitors(monitors);
    return found;
}

Area wholeScreen(Display *dpy)
{
    const int screen = DefaultScreen(dpy);
    return {0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)};
}

// The primary monitor: the one marked primary, or the first where none is;
// without RandR monitors the X screen.
Area primaryMonitor(Display *dpy)
{
    const std::vector<Monitor> monitors = randrMonitors(dpy);
    for (const Monitor &monitor : monitors) {
        if (monitor.primary)
            return monitor.area;
    }
    return monitors.empty() ? wholeScreen(dpy) : monitors.front().area;
}

// The monitor that holds the window: the one the window covers most (of
// two it covers alike, the smaller); the primary one where it covers none.
// With several monitors the X screen spans them all, so it is the monitor,
// not the screen, that a full-screen window fills.
Area monitorHolding(Display *dpy, const Area &window)
{
    Area found = primaryMonitor(dpy);
    long bestOverlap = 0;
    for (const Monitor &monitor : randrMonitors(dpy)) {
        const long covered = overlap(window, monitor.area);
        const long size = monitor.area.width * monitor.area.height;
        if (covered > bestOverlap || (covered > 0 && covered == bestOverlap && size < found.width * found.height)) {
            found = monitor.area;
            bestOverlap = covered;
        }
    }
    return found;
}

long processOfWindow(Display *dpy, Window window)
{
    const auto pid = longProperty(dpy, window, "_NET_WM_PID", XA_CARDINAL, 1);
    if (!pid.empty() && pid.front() != 0)
        return long(pid.front());

    // Clients that set no _NET_WM_PID: ask the X server which process owns
    // the window's connection.
    int eventBase = 0;
    int errorBase = 0;
    if (!XResQueryExtension(dpy, &eventBase, &errorBase))
        return 0;
    XResClientIdSpec spec;
    spec.client = window;
    spec.mask = XRES_CLIENT_ID_PID_MASK;
    long count = 0;
    XResClientIdValue *values = nullptr;
    long found = 0;
    if (XResQueryClientIds(dpy, 1, &spec, &count, &values) == Success) {
        for (long i = 0; i < count && found <= 0; ++i) {
            if (XResGetClientIdType(&values[i]) == XRES_CLIENT_ID_PID)
                found = XResGetClientPid(&values[i]);
        }
        XResClientIdsDestroy(count, values);
    }
    return found > 0 ? found : 0;
}

std::string baseName(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void x11SendKeyEvent(const KeyInput &input)
{
    Display *dpy = display();
    const KeySym keySym = keySymOf(input.wVk);
    if (!dpy || keySym == NoSymbol)
        return;
    const KeyCode keyCode = XKeysymToKeycode(dpy, keySym);
    if (keyCode == 0)
        return;
    const Bool press = (input.dwFlags & KeyEventKeyUp) ? False : True;
    XTestFakeKeyEvent(dpy, keyCode, press, CurrentTime);
    XFlush(dpy);
}

bool x11ShowDesktop()
{
    Display *dpy = display();
    if (!dpy)
        return false;
    QuietErrors quiet(dpy);
    const Window root = DefaultRootWindow(dpy);
    const Atom showingDesktop = XInternAtom(dpy, "_NET_SHOWING_DESKTOP", False);
    const auto supported = longProperty(dpy, root, "_NET_SUPPORTED", XA_ATOM);
    if (std::find(supported.begin(), supported.end(), showingDesktop) == supported.end())
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = root;
    event.xclient.message_type = showingDesktop;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(dpy);
    return true;
}

std::string x11WindowManager()
{
    Display *dpy = display();
    if (!dpy)
        return {};
    QuietErrors quiet(dpy);
    return windowManagerName(dpy);
}

bool x11MinimiseWindows()
{
    Display *dpy = display();
    if (!dpy)
        return false;
    QuietErrors quiet(dpy);
    const Window root = DefaultRootWindow(dpy);
    const auto clients = longProperty(dpy, root, "_NET_CLIENT_LIST", XA_WINDOW);
    if (clients.empty())
        return false;
    auto atom = [dpy](const char *name) { return XInternAtom(dpy, name, False); };
    // The windows the user works in; docks, the desktop and notifications
    // (the alert popup) stay.
    const Atom worked[] = {atom("_NET_WM_WINDOW_TYPE_NORMAL"), atom("_NET_WM_WINDOW_TYPE_DIALOG"),
                           atom("_NET_WM_WINDOW_TYPE_UTILITY")};
    const Atom hidden = atom("_NET_WM_STATE_HIDDEN");
    for (unsigned long client : clients) {
        // Qt lists a frameless window as _KDE_NET_WM_WINDOW_TYPE_OVERRIDE
        // first, normal after it: any of the kinds worked in counts.
        const auto types = longProperty(dpy, Window(client), "_NET_WM_WINDOW_TYPE", XA_ATOM);
        const bool worksIn = types.empty() || std::any_of(types.begin(), types.end(), [&worked](unsigned long type) {
            return std::find(std::begin(worked), std::end(worked), type) != std::end(worked);
        });
        if (!worksIn)
            continue;
        const auto states = longProperty(dpy, Window(client), "_NET_WM_STATE", XA_ATOM);
        if (std::find(states.begin(), states.end(), hidden) != states.end())
            continue;
        // The ICCCM request (WM_CHANGE_STATE, IconicState) to the root.
        XIconifyWindow(dpy, Window(client), DefaultScreen(dpy));
    }
    XFlush(dpy);
    return true;
}

void x11MakeNotificationWindow(unsigned long window, bool throughShowDesktop)
{
    Display *dpy = display();
    if (!dpy || window == None)
        return;
    QuietErrors quiet(dpy);
    auto atom = [dpy](const char *name) { return XInternAtom(dpy, name, False); };

    // Mutter (GNOME) and marco (MATE, of Metacity's line as mutter is)
    // leave only desktop and dock windows in place when they show the
    // desktop; they keep a dock above normal windows where the dock asks to
    // be and give it no focus it declines, but below a full-screen one. A
    // notification stays above that, so the popup is a dock only while the
    // desktop is shown.
    const std::string manager = windowManagerName(dpy);
    // The X11 window manager of wlroots compositors (sway) places every
    // window it manages itself, in the screen's middle, and focuses it; it
    // leaves a window alone that asks to be left alone (override-redirect),
    // which then keeps its place, gets no focus and stays above the others.
    if (manager == wlrootsWindowManager) {
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True;
        XChangeWindowAttributes(dpy, window, CWOverrideRedirect, &attributes);
    }
    const bool dock = throughShowDesktop
        && (manager == "GNOME Shell" || manager == "Mutter" || manager == "Metacity (Marco)");
    const Atom notificationTypes[] = {atom("_NET_WM_WINDOW_TYPE_NOTIFICATION"), atom("_NET_WM_WINDOW_TYPE_SPLASH")};
    const Atom dockType = atom("_NET_WM_WINDOW_TYPE_DOCK");
    XChangeProperty(dpy, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(dock ? &dockType : notificationTypes), dock ? 1 : 2);

    // The states the window has asked for so far stay.
    std::vector<unsigned long> states = longProperty(dpy, window, "_NET_WM_STATE", XA_ATOM);
    for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const Atom state = atom(name);
        if (std::find(states.begin(), states.end(), state) == states.end())
            states.push_back(state);
    }
    XChangeProperty(dpy, window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(states.data()), int(states.size()));

    XWMHints *hints = XGetWMHints(dpy, window);
    XWMHints fresh = {};
    XWMHints *use = hints ? hints : &fresh;
    use->flags |= InputHint;
    use->input = False;
    XSetWMHints(dpy, window, use);
    if (hints)
        XFree(hints);
}

bool x11PrimaryFreeArea(int &x, int &y, int &width, int &height)
{
    Display *dpy = display();
    if (!dpy)
        return false;
    QuietErrors quiet(dpy);
    const Area monitor = primaryMonitor(dpy);
    Area free = monitor;
    // The work area of the current desktop, as the window manager gives it:
    // one rectangle over the whole screen, less the panels' struts.
    const auto current = longProperty(dpy, DefaultRootWindow(dpy), "_NET_CURRENT_DESKTOP", XA_CARDINAL, 1);
    const auto areas = longProperty(dpy, DefaultRootWindow(dpy), "_NET_WORKAREA", XA_CARDINAL);
    const std::size_t desktop = current.empty() ? 0 : std::size_t(current.front());
    if (areas.size() >= 4 * (desktop + 1)) {
        const Area work{long(areas[4 * desktop]), long(areas[4 * desktop + 1]), long(areas[4 * desktop + 2]),
                        long(areas[4 * desktop + 3])};
        if (overlap(work, monitor) > 0) {
            free.x = std::max(work.x, monitor.x);
            free.y = std::max(work.y, monitor.y);
            free.width = std::min(work.x + work.width, monitor.x + monitor.width) - free.x;
            free.height = std::min(work.y + work.height, monitor.y + monitor.height) - free.y;
        }
    }
    x = int(free.x);
    y = int(free.y);
    width = int(free.width);
    height = int(free.height);
    return true;
}

bool x11IsFullScreenInPlay()
{
    Display *dpy = display();
    if (!dpy)
        return false;
    QuietErrors quiet(dpy);
    const Window window = activeWindow(dpy);
    if (window == None || !isTopmost(dpy, window))
        return false;
    Area outer;
    if (!outerArea(dpy, window, outer))
        return false;
    const Area monitor = monitorHolding(dpy, outer);
    return outer.width >= monitor.width && outer.height >= monitor.height;
}

bool x11ForegroundProcessName(char *processName, std::size_t size)
{
    Display *dpy = display();
    if (!dpy)
        return false;
    QuietErrors quiet(dpy);
    const Window window = activeWindow(dpy);
    if (window == None)
        return false;
    const long pid = processOfWindow(dpy, window);
    if (pid <= 0)
        return false;
    return storeModuleName(moduleNameOfProcess(pid), processName, size);
}

std::string moduleNameOfProcess(long pid)
{
    const std::string folder = "/proc/" + std::to_string(pid);
    std::vector<char> link(4096);
    const ssize_t length = readlink((folder + "/exe").c_str(), link.data(), link.size());
    if (length > 0 && std::size_t(length) < link.size()) {
        std::string path(link.data(), std::size_t(length));
        // The link of an executable replaced on disk ends in " (deleted)".
        static const std::string deleted = " (deleted)";
        if (path.size() > deleted.size()
            && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        return baseName(path);
    }
    std::ifstream comm(folder + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

bool storeModuleName(const std::string &name, char *out, std::size_t size)
{
    if (name.empty() || size == 0)
        return false;
    // Names are UTF-8: the cut counts characters, not bytes, and never
    // splits one (a character starts at every byte that is not 10xxxxxx).
    auto starts = [&](std::size_t i) { return (static_cast<unsigned char>(name[i]) & 0xC0) != 0x80; };
    std::size_t length = 0;
    std::size_t characters = 0;
    while (length < name.size() && length < size - 1) {
        if (starts(length) && characters++ == moduleNameMaxLength)
            break;
        ++length;
    }
    while (length > 0 && length < name.size() && !starts(length))
        --length;
    if (length == 0)
        return false;
    std::memcpy(out, name.data(), length);
    out[length] = '\0';
    return true;
}
