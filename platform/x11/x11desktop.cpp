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

// The window's size with the window manager's frame around it.
bool outerSize(Display *dpy, Window window, long &width, long &height)
{
    XWindowAttributes attributes;
    const auto extents = longProperty(dpy, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (extents.size() == 4) {
        if (!XGetWindowAttributes(dpy, window, &attributes))
            return false;
        width = long(attributes.width) + 2L * attributes.border_width + long(extents[0]) + long(extents[1]);
        height = long(attributes.height) + 2L * attributes.border_width + long(extents[2]) + long(extents[3]);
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
    width = long(attributes.width) + 2L * attributes.border_width;
    height = long(attributes.height) + 2L * attributes.border_width;
    return true;
}

// The primary monitor's size. With more than one monitor the X screen
// spans them all and is larger than any of them, so the monitors that
// RandR lists decide: the one marked primary, or the first where none is.
// Without RandR monitors the X screen is the one monitor.
void primaryScreenSize(Display *dpy, long &width, long &height)
{
    const int screen = DefaultScreen(dpy);
    width = DisplayWidth(dpy, screen);
    height = DisplayHeight(dpy, screen);

    if (!hasRandrMonitors(dpy))
        return;
    int count = 0;
    XRRMonitorInfo *monitors = XRRGetMonitors(dpy, RootWindow(dpy, screen), True, &count);
    if (!monitors)
        return;
    const XRRMonitorInfo *primary = count > 0 ? &monitors[0] : nullptr;
    for (int i = 0; i < count; ++i) {
        if (monitors[i].primary) {
            primary = &monitors[i];
            break;
        }
    }
    if (primary && primary->width > 0 && primary->height > 0) {
        width = primary->width;
        height = primary->height;
    }
    XRRFreeMonitors(monitors);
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

void x11MakeNotificationWindow(unsigned long window)
{
    Display *dpy = display();
    if (!dpy || window == None)
        return;
    QuietErrors quiet(dpy);
    auto atom = [dpy](const char *name) { return XInternAtom(dpy, name, False); };

    const Atom types[] = {atom("_NET_WM_WINDOW_TYPE_NOTIFICATION"), atom("_NET_WM_WINDOW_TYPE_SPLASH")};
    XChangeProperty(dpy, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(types), 2);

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

bool x11IsFullScreenInPlay()
{
    Display *dpy = display();
    if (!dpy)
        return false;
    QuietErrors quiet(dpy);
    const Window window = activeWindow(dpy);
    if (window == None || !isTopmost(dpy, window))
        return false;
    long width = 0;
    long height = 0;
    if (!outerSize(dpy, window, width, height))
        return false;
    long screenWidth = 0;
    long screenHeight = 0;
    primaryScreenSize(dpy, screenWidth, screenHeight);
    return width >= screenWidth && height >= screenHeight;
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
