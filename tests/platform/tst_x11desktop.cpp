/*
 * Tests the X11 desktop calls by building real situations on the server and asking the calls about
 * them. Most tests show an undecorated window through showActiveWindow(), which returns once the
 * window manager has made it active at the wanted place and size; others write root window
 * properties themselves. The connection, the window manager flag and the current window are shared
 * by all tests. The calls under test are given no connection, so requests queued here must be
 * flushed or synced before their effect can be seen.
 */
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/x11/x11desktop.h"
#include "platform/x11/x11query.h"

// The X11 desktop calls. The name helpers run everywhere; the rest needs
// a real X server with an EWMH window manager (DISPLAY set), as under the
// desktop tests, and is skipped otherwise.
class X11DesktopTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void storeModuleName_data();
    void storeModuleName();
    void moduleNameOfOwnProcess();
    void moduleNameOfMissingProcess();

    void ordinaryWindowIsNotFullScreen();
    void fullScreenRule_data();
    void fullScreenRule();
    void windowManagerFullScreen();
    void monitorHoldingTheWindowDecides_data();
    void monitorHoldingTheWindowDecides();
    void foregroundProcessIsOwn_data();
    void foregroundProcessIsOwn();
    void keyEventsArrive();
    void vanishedWindowInFront();
    void notificationTypeFollowsWindowManager_data();
    void notificationTypeFollowsWindowManager();

private:
    // A window of ours, mapped and active. Undecorated, so its outer size
    // is its own.
    Window showActiveWindow(int width, int height, bool above, bool announcePid = true, int x = 0, int y = 0);
    void closeWindow();
    bool waitFor(const std::function<bool()> &condition);
    // False creates the atom if the server doesn't know it yet, so a name no client has used still
    // works.
    Atom atom(const char *name) { return XInternAtom(dpy, name, False); }
    void sendWindowManagerMessage(Window window, const char *type, std::vector<long> data);

    // Stays null when DISPLAY is empty or can't be opened. Tests that need the server check this
    // through REQUIRE_X_SERVER.
    Display *dpy = nullptr;
    bool windowManager = false;
    // The one test window, or None. showActiveWindow() replaces it and closeWindow() destroys it.
    Window window = None;
};

// Never fails for lack of a server: it leaves dpy null, so the tests that need no display still
// run and the others skip.
void X11DesktopTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    dpy = XOpenDisplay(nullptr);
    // An EWMH window manager sets this property on the root window, so an empty answer means that
    // none is running.
    if (dpy)
        windowManager = !longProperty(dpy, DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK",
                                      XA_WINDOW).empty();
}

void X11DesktopTest::cleanupTestCase()
{
    // Comes before the connection is closed, as it still sends a request. Without a connection the
    // window is None and nothing is sent.
    closeWindow();
    if (dpy)
        XCloseDisplay(dpy);
}

void X11DesktopTest::storeModuleName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("short") << QByteArray("openbox") << 260 << true << QByteArray("openbox");
    QTest::newRow("59 characters") << QByteArray(59, 'a') << 260 << true << QByteArray(59, 'a');
    QTest::newRow("70 characters cut to 59") << QByteArray(70, 'b') << 260 << true << QByteArray(59, 'b');
    // The size includes the terminating zero: 5 bytes hold four letters, "fire".
    QTest::newRow("cut to the buffer") << QByteArray("firefox-esr") << 5 << true << QByteArray("fire");
    const QByteArray e = QByteArray("\xc3\xa9");   // two bytes, one character
    const QByteArray euro = QByteArray("\xe2\x82\xac"); // three bytes
    // The limit of 59 counts characters, not bytes: 59 two-byte characters, 118 bytes, are kept.
    QTest::newRow("70 two-byte characters cut to 59") << e.repeated(70) << 260 << true << e.repeated(59);
    QTest::newRow("mixed, 59th character of three bytes")
        << QByteArray(58, 'c') + euro + "tail" << 260 << true << QByteArray(58, 'c') + euro;
    // Five bytes leave four for text. "ab" takes two and the three-byte character no longer fits,
    // so it is dropped whole instead of being split.
    QTest::newRow("buffer ends inside a character")
        << "ab" + euro + "cd" << 5 << true << QByteArray("ab");
    // Two bytes of room can't hold a three-byte character. The call then returns false and leaves
    // the old text in the buffer.
    QTest::newRow("not one character fits") << euro << 3 << false << QByteArray("previous");
    // One byte more than two rows above: 2 + 3 bytes of text and the terminator fill the 6
    // exactly.
    QTest::newRow("buffer ends after a character") << "ab" + euro + "cd" << 6 << true << "ab" + euro;
    QTest::newRow("empty name") << QByteArray() << 260 << false << QByteArray("previous");
    QTest::newRow("empty buffer") << QByteArray("openbox") << 0 << false << QByteArray("previous");
}

void X11DesktopTest::storeModuleName()
{
    QFETCH(QByteArray, name);
    QFETCH(int, size);
    QFETCH(bool, stored);
    QFETCH(QByteArray, expected);

    char buffer[260];
    // Filler behind the old text: if 59 letters were copied without a terminator, a 'z' would
    // follow them and the comparison would fail.
    std::memset(buffer, 'z', sizeof buffer);
    std::strcpy(buffer, "previous");
    // The row's size is passed instead of the real one, so small buffers are tried inside an array
    // of 260 bytes, the largest size in the rows.
    QCOMPARE(::storeModuleName(name.toStdString(), buffer, std::size_t(size)), stored);
    QCOMPARE(QByteArray(buffer), expected);
}

void X11DesktopTest::moduleNameOfOwnProcess()
{
    QCOMPARE(QString::fromStdString(moduleNameOfProcess(getpid())),
             QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void X11DesktopTest::moduleNameOfMissingProcess()
{
    QCOMPARE(moduleNameOfProcess(-1), std::string());
}

// Sends a client message the EWMH way: addressed to the root window with the two substructure
// masks, which is where the window manager listens. Up to five values are used; those not given
// stay zero from the initialisation of the event.
void X11DesktopTest::sendWindowManagerMessage(Window w, const char *type, std::vector<long> data)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(dpy);
}

// Tests the condition at once, then about every 20 ms for up to 15 seconds, and returns false on
// timeout. The condition runs many times, so anything it does besides testing is repeated. Waiting
// runs Qt's event loop, which doesn't read events from dpy; a condition that needs them must fetch
// them itself.
bool X11DesktopTest::waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 15000)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Returns the window only when it is active, in place and of the exact size, otherwise None, so
// callers compare the result with None before testing anything else. The hints are written before
// the window is mapped because that is when a window manager reads them.
Window X11DesktopTest::showActiveWindow(int width, int height, bool above, bool announcePid, int x, int y)
{
    closeWindow();
    const Window root = DefaultRootWindow(dpy);
    window = XCreateSimpleWindow(dpy, root, x, y, unsigned(width), unsigned(height), 0, 0, 0);
    XSelectInput(dpy, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    // Xlib takes 32-bit property data as an array of long, also where long has 64 bits, so an int
    // would not do here.
    const long pid = getpid();
    if (announcePid)
        XChangeProperty(dpy, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&pid), 1);
    // The first value, 2, marks the decorations field as set; that field, the third, is 0 for no
    // decorations.
    const long noDecorations[5] = {2, 0, 0, 0, 0};
    XChangeProperty(dpy, window, atom("_MOTIF_WM_HINTS"), atom("_MOTIF_WM_HINTS"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(noDecorations), 5);
    // A client may write its own state only before mapping. Later changes have to be asked of the
    // window manager, as windowManagerFullScreen() does.
    if (above) {
        const long state = long(atom("_NET_WM_STATE_ABOVE"));
        XChangeProperty(dpy, window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&state), 1);
    }
    XMapWindow(dpy, window);
    XFlush(dpy);
    // The result is ignored on purpose: if the window never becomes viewable, the wait below can't
    // succeed either.
    waitFor([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy, window, &a) && a.map_state == IsViewable;
    });
    // The window manager may have chosen its own place when the window was mapped.
    XMoveResizeWindow(dpy, window, x, y, unsigned(width), unsigned(height));
    // The 2 names a pager or similar tool as the source; window managers tend to grant that more
    // readily than an application's request to raise itself.
    sendWindowManagerMessage(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
    // A window manager that has only just learnt of a new monitor layout
    // may place the window by the old one: ask again until it is in place.
    const bool active = waitFor([&] {
        const auto a = longProperty(dpy, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        XWindowAttributes attributes;
        XGetWindowAttributes(dpy, window, &attributes);
        int rootX = 0;
        int rootY = 0;
        Window child = None;
        // The window manager may have put the window inside a frame, making its own x and y
        // relative to that frame. Translating its origin gives the position on the root window.
        XTranslateCoordinates(dpy, window, root, 0, 0, &rootX, &rootY, &child);
        const bool placed = rootX == x && rootY == y;
        if (!placed)
            XMoveResizeWindow(dpy, window, x, y, unsigned(width), unsigned(height));
        return placed && !a.empty() && Window(a[0]) == window && attributes.width == width
               && attributes.height == height;
    });
    return active ? window : None;
}

// Can be called with no window open, and resets the handle so that a second call doesn't destroy
// the same id again.
void X11DesktopTest::closeWindow()
{
    if (window != None) {
        XDestroyWindow(dpy, window);
        XFlush(dpy);
        window = None;
    }
}

// A macro and not a function because QSKIP returns from the function it stands in; from a helper
// the test itself would go on.
#define REQUIRE_X_SERVER()                                                                         \
    do {                                                                                           \
        if (!dpy)                                                                                  \
            QSKIP("needs a real X server (DISPLAY)");                                              \
        if (!windowManager)                                                                        \
            QSKIP("needs an EWMH window manager");                                                 \
    } while (false)

void X11DesktopTest::ordinaryWindowIsNotFullScreen()
{
    REQUIRE_X_SERVER();
    QVERIFY(showActiveWindow(400, 300, false) != None);
    QVERIFY(!x11IsFullScreenInPlay());
}

// The extra sizes are added to the screen's. On a 1920 x 1080 screen, -1 for the height asks for
// 1920 x 1079, which must not count as full screen, while 1960 x 1120 must.
void X11DesktopTest::fullScreenRule_data()
{
    QTest::addColumn<int>("extraWidth");
    QTest::addColumn<int>("extraHeight");
    QTest::addColumn<bool>("above");
    QTest::addColumn<bool>("fullScreen");

    QTest::newRow("topmost, screen size") << 0 << 0 << true << true;
    QTest::newRow("topmost, one row short") << 0 << -1 << true << false;
    QTest::newRow("topmost, one column short") << -1 << 0 << true << false;
    QTest::newRow("topmost, larger") << 40 << 40 << true << true;
    // Size alone isn't enough: the same window without the above state is not full screen.
    QTest::newRow("screen size, not topmost") << 0 << 0 << false << false;
}

void X11DesktopTest::fullScreenRule()
{
    REQUIRE_X_SERVER();
    QFETCH(int, extraWidth);
    QFETCH(int, extraHeight);
    QFETCH(bool, above);
    QFETCH(bool, fullScreen);

    const int screen = DefaultScreen(dpy);
    QVERIFY(showActiveWindow(DisplayWidth(dpy, screen) + extraWidth,
                             DisplayHeight(dpy, screen) + extraHeight, above) != None);
    QCOMPARE(x11IsFullScreenInPlay(), fullScreen);
}

void X11DesktopTest::windowManagerFullScreen()
{
    REQUIRE_X_SERVER();
    QVERIFY(showActiveWindow(400, 300, false) != None);
    QVERIFY(!x11IsFullScreenInPlay());

    // Asked for full screen the way wmctrl asks: the window manager sets
    // _NET_WM_STATE_FULLSCREEN and the screen's size.
    sendWindowManagerMessage(window, "_NET_WM_STATE", {1, long(atom("_NET_WM_STATE_FULLSCREEN")), 0, 1});
    // Polled because the window manager handles the message in its own time.
    QVERIFY(waitFor([&] { return x11IsFullScreenInPlay(); }));
}

void X11DesktopTest::monitorHoldingTheWindowDecides_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("fullScreen");

    // Two monitors side by side: the larger one (0, 1200 wide) primary, the
    // smaller one (1200, 720 wide) beside it. What counts is the monitor the
    // window is on, not the primary one.
    QTest::newRow("the smaller monitor filled") << 1200 << 720 << 1080 << true;
    QTest::newRow("the smaller, one column short") << 1200 << 719 << 1080 << false;
    QTest::newRow("the smaller, one row short") << 1200 << 720 << 1079 << false;
    QTest::newRow("the primary filled") << 0 << 1200 << 1080 << true;
    // 720 x 1080 would fill the smaller monitor, but at x 0 the window lies on the one that is
    // 1200 wide.
    QTest::newRow("the smaller's size on the primary") << 0 << 720 << 1080 << false;
}

void X11DesktopTest::monitorHoldingTheWindowDecides()
{
    REQUIRE_X_SERVER();
    QFETCH(int, x);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, fullScreen);

    if (!hasRandrMonitors(dpy))
        QSKIP("needs RandR 1.5 monitors");
    // The two monitors together take 1200 + 720 = 1920 columns and 1080 rows.
    if (DisplayWidth(dpy, DefaultScreen(dpy)) < 1920 || DisplayHeight(dpy, DefaultScreen(dpy)) < 1080)
        QSKIP("needs a screen of at least 1920 x 1080");

    const Window root = DefaultRootWindow(dpy);
    struct Monitor
    {
        const char *name;
        bool primary;
        int x, width;
    };
    const Monitor layout[] = {{"KESTRIN-LEFT", true, 0, 1200}, {"KESTRIN-RIGHT", false, 1200, 720}};
    // The screen's output belongs to the left monitor, so RandR lists no
    // monitor of its own for it: the two are all there is, as on a desk.
    XRRScreenResources *resources = XRRGetScreenResources(dpy, root);
    // At least one output is needed, as the loop reads the first one for the primary monitor.
    QVERIFY(resources && resources->noutput > 0);
    const auto freeResources = qScopeGuard([&] { XRRFreeScreenResources(resources); });
    for (const Monitor &m : layout) {
        // The second argument is the number of output slots allocated: one for the primary, none
        // for the other, so outputs[0] may be written only for the primary.
        XRRMonitorInfo *info = XRRAllocateMonitor(dpy, m.primary ? 1 : 0);
        info->name = atom(m.name);
        info->primary = m.primary;
        info->x = m.x;
        info->y = 0;
        info->width = m.width;
        info->height = 1080;
        info->mwidth = m.width / 4;
        info->mheight = 270;
        if (m.primary)
            info->outputs[0] = resources->outputs[0];
        XRRSetMonitor(dpy, root, info);
        XRRFreeMonitors(info);
    }
    XSync(dpy, False);
    // A guard, because a failed check returns early and the made-up monitors would otherwise
    // remain for the tests that follow.
    const auto removeMonitors = qScopeGuard([&] {
        for (const Monitor &m : layout)
            XRRDeleteMonitor(dpy, root, atom(m.name));
        XSync(dpy, False);
    });

    // Shown with the above state in every row, so only the monitor and the size decide.
    QVERIFY(showActiveWindow(width, height, true, true, x, 0) != None);
    QCOMPARE(x11IsFullScreenInPlay(), fullScreen);
}

void X11DesktopTest::foregroundProcessIsOwn_data()
{
    QTest::addColumn<bool>("announcePid");
    QTest::newRow("_NET_WM_PID") << true;
    // Without the property the process has to be found another way; the expected name is the same.
    QTest::newRow("owner of the connection") << false;
}

void X11DesktopTest::foregroundProcessIsOwn()
{
    REQUIRE_X_SERVER();
    QFETCH(bool, announcePid);
    QVERIFY(showActiveWindow(300, 200, false, announcePid) != None);
    char name[260] = "previous";
    QVERIFY(x11ForegroundProcessName(name, sizeof name));
    // Cut to 59 characters like the stored name, so a long test executable name still compares
    // equal.
    QCOMPARE(QString::fromLatin1(name),
             QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(59));
}

void X11DesktopTest::keyEventsArrive()
{
    REQUIRE_X_SERVER();
    QVERIFY(showActiveWindow(300, 200, false) != None);
    // Key events go to the window with the input focus, so it is set directly instead of relying
    // on activation.
    XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
    XSync(dpy, False);
    // Empties the queue of what showing the window caused, so that only events from the keys sent
    // below are collected.
    while (XPending(dpy)) {
        XEvent discard;
        XNextEvent(dpy, &discard);
    }

    // Each key alone (a window manager may take the chords for itself).
    const std::uint16_t keys[] = {VirtualKeyLeftWindows, VirtualKeyD, VirtualKeyE};
    for (std::uint16_t key : keys) {
        KeyInput input;
        input.wVk = key;
        x11SendKeyEvent(input);
        // The same structure is sent again with the key-up flag, so each press is followed by its
        // release before the next key.
        input.dwFlags = KeyEventKeyUp;
        x11SendKeyEvent(input);
    }

    // Events carry keycodes, which depend on the server's keyboard mapping, so the expected ones
    // are looked up by keysym.
    const KeyCode super = XKeysymToKeycode(dpy, XK_Super_L);
    const KeyCode d = XKeysymToKeycode(dpy, XK_d);
    const KeyCode e = XKeysymToKeycode(dpy, XK_e);
    const std::vector<std::pair<int, unsigned>> expected = {
        {KeyPress, super}, {KeyRelease, super}, {KeyPress, d}, {KeyRelease, d},
        {KeyPress, e}, {KeyRelease, e}};
    std::vector<std::pair<int, unsigned>> seen;
    QVERIFY(waitFor([&] {
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == KeyPress || event.type == KeyRelease)
                seen.emplace_back(event.type, event.xkey.keycode);
        }
        // Accepts more than expected as well, so a surplus event ends the wait and then fails the
        // comparison below.
        return seen.size() >= expected.size();
    }));
    QVERIFY(seen == expected);
}

void X11DesktopTest::vanishedWindowInFront()
{
    REQUIRE_X_SERVER();
    // The root names a window whose client has gone: both queries answer
    // no, and the process lives on.
    const Window root = DefaultRootWindow(dpy);
    Display *other = XOpenDisplay(nullptr);
    QVERIFY(other);
    const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    // Closing a connection destroys the windows it created, which leaves an id that was once valid
    // but now names nothing.
    XCloseDisplay(other);
    const long id = long(gone);
    XChangeProperty(dpy, root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&id), 1);
    XSync(dpy, False);
    char name[260] = "previous";
    // Asking about a destroyed window raises an X error, and Xlib's default handler ends the
    // process on one, so merely getting past these calls is part of the test.
    QVERIFY(!x11IsFullScreenInPlay());
    QVERIFY(!x11ForegroundProcessName(name, sizeof name));
    QCOMPARE(QByteArray(name), QByteArray("previous"));
    closeWindow();
}

void X11DesktopTest::notificationTypeFollowsWindowManager_data()
{
    QTest::addColumn<QByteArray>("manager");
    QTest::addColumn<bool>("throughShowDesktop");
    QTest::addColumn<QByteArrayList>("types");
    // The order of the types counts, as the lists are compared element by element: the first is
    // the preferred type and the second a fallback.
    const QByteArrayList notification{"_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_SPLASH"};
    const QByteArrayList dock{"_NET_WM_WINDOW_TYPE_DOCK"};
    //                                  window manager                 desktop to be shown
    QTest::newRow("GNOME Shell, switch") << QByteArray("GNOME Shell") << true << dock;
    QTest::newRow("Mutter, switch") << QByteArray("Mutter") << true << dock;
    QTest::newRow("marco, switch") << QByteArray("Metacity (Marco)") << true << dock;
    QTest::newRow("marco, no switch") << QByteArray("Metacity (Marco)") << false << notification;
    QTest::newRow("GNOME Shell, no switch") << QByteArray("GNOME Shell") << false << notification;
    QTest::newRow("KWin, switch") << QByteArray("KWin") << true << notification;
    QTest::newRow("Openbox, switch") << QByteArray("Openbox") << true << notification;
    // The name must match as a whole; beginning with "Mutter" isn't enough to get the dock type.
    QTest::newRow("a name that only starts alike") << QByteArray("Mutter (fork)") << true << notification;
}

void X11DesktopTest::notificationTypeFollowsWindowManager()
{
    QFETCH(QByteArray, manager);
    QFETCH(bool, throughShowDesktop);
    QFETCH(QByteArrayList, types);
    REQUIRE_X_SERVER();
    // The root names a check window of ours for the while: the window
    // manager in charge only ever writes the property, at its start.
    const Window root = DefaultRootWindow(dpy);
    // Kept so that the real window manager's entry can be put back, as later tests and other
    // programs depend on it.
    const auto previous = longProperty(dpy, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    const Window check = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(dpy, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(manager.constData()), manager.size());
    const long checkId = long(check);
    XChangeProperty(dpy, root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&checkId), 1);
    const Window popup = XCreateSimpleWindow(dpy, root, 0, 0, 10, 10, 0, 0, 0);
    // The check window and its name must be on the server before the call looks them up.
    XSync(dpy, False);
    x11MakeNotificationWindow(popup, throughShowDesktop);
    QByteArrayList got;
    for (unsigned long type : longProperty(dpy, popup, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
        char *name = XGetAtomName(dpy, Atom(type));
        got << QByteArray(name);
        // The name is allocated by Xlib and has been copied into the list by now.
        XFree(name);
    }
    // If there was no entry before, the property is removed rather than written empty, so its
    // absence is restored too.
    if (previous.empty())
        XDeleteProperty(dpy, root, atom("_NET_SUPPORTING_WM_CHECK"));
    else
        XChangeProperty(dpy, root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(previous.data()), 1);
    XDestroyWindow(dpy, popup);
    XDestroyWindow(dpy, check);
    XSync(dpy, False);
    // Compared only after the root property is restored, because a failed QCOMPARE returns at once
    // and would leave the root naming a window of the test.
    QCOMPARE(got, types);
}

QTEST_MAIN(X11DesktopTest)
#include "tst_x11desktop.moc"
