// The platform of a Linux desktop: X11 for keys and windows, KWin's
// scripts and sway's IPC where the desktop is theirs, the session bus,
// xdg-open or gio for the file manager, udev for device events.
#include <QGuiApplication>

#include <chrono>
#include <thread>

#include "base/logging.h"
#include "base/platformchoice.h"
#include "filemanager.h"
#include "kwinwindows.h"
#include "swayipc.h"
#include "platform/platform.h"
#include "udevmonitor.h"
#include "x11desktop.h"

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A Wayland session other than Plasma's (GNOME) tells an ordinary client
// nothing about its windows: said once, the first time the test is asked.
void sayFullScreenLimit()
{
    static bool said = false;
    if (said || !inWaylandSession())
        return;
    said = true;
    if (onX11())
        qCDebug(lcAlerts) << "Full-screen test: this Wayland desktop shows only X11 windows (through XWayland);"
                             " a full-screen Wayland window cannot be known, and the popup shows over it";
    else
        qCDebug(lcAlerts) << "Full-screen test: this Wayland desktop shows no windows to the program;"
                             " a full-screen window cannot be known, and the popup shows over it";
}

class LinuxPlatform : public Platform
{
public:
    void sendKeyEvent(const KeyInput &input) override
    {
        if (onX11())
            x11SendKeyEvent(input);
    }

    const char *showDesktop() override
    {
        // KWin leaves its show-desktop mode as soon as the file manager's
        // window opens and gives every window back: there the windows are
        // minimised instead, through KWin in a Plasma Wayland session (it
        // reaches Wayland windows too), else through the X11 window manager.
        if (inPlasmaWaylandSession())
            return kwinMinimiseWindows() ? "minimising the windows through KWin" : nullptr;
        // sway has no show-desktop mode: an empty workspace is its shown
        // desktop.
        if (inSwaySession())
            return swayShowDesktop() ? "an empty workspace (sway IPC)" : nullptr;
        if (!onX11())
            return nullptr;
        if (x11WindowManager() == "KWin" && x11MinimiseWindows())
            return "minimising the windows (WM_CHANGE_STATE)";
        // Through XWayland, GNOME honours the EWMH request for every
        // window, Wayland ones too.
        return x11ShowDesktop() ? "_NET_SHOWING_DESKTOP" : nullptr;
    }

    const char *openFileManager() override { return openFileManagerOnHome(); }

    // XTest keys reach X clients only: in a Wayland session (through
    // XWayland too) never the compositor's own shortcuts.
    bool canTypeKeys() override { return onX11() && !inWaylandSession(); }

    void prepareNotificationWindow(std::uintptr_t nativeWindow, bool throughShowDesktop) override
    {
        if (onX11())
            x11MakeNotificationWindow(nativeWindow, throughShowDesktop);
    }

    bool primaryFreeArea(int &x, int &y, int &width, int &height) override
    {
        // sway tells X clients nothing of its bar: its IPC does.
        if (inSwaySession() && swayFreeArea(x, y, width, height))
            return true;
        return onX11() && x11PrimaryFreeArea(x, y, width, height);
    }

    bool isFullScreenInPlay() override
    {
        // In a Plasma Wayland session KWin sees every window; the X11
        // view through XWayland only X clients.
        if (const KWinWindows *kwin = kwinWindows())
            return kwin->activeIsFullScreen();
        if (!KWinWindows::instance())
            sayFullScreenLimit();
        return onX11() && x11IsFullScreenInPlay();
    }

    bool foregroundProcessName(char *processName, std::size_t size) override
    {
        // KWin knows no process for an X client that does not name its own
        // (_NET_WM_PID, which plain Xlib clients leave out): the X server
        // behind XWayland is asked then.
        const KWinWindows *kwin = kwinWindows();
        if (kwin && kwin->activePid() > 0)
            return storeModuleName(moduleNameOfProcess(kwin->activePid()), processName, size);
        return onX11() && x11ForegroundProcessName(processName, size);
    }

    void blockingWait(unsigned milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    bool startDeviceNotifications(std::uintptr_t, DeviceEventSink *sink) override
    {
        // Called at the window's first paint: the KWin watcher starts now,
        // so its first report is in before any alert asks.
        kwinWindows();
        if (!monitor) {
            monitor = new UdevMonitor(sink, QCoreApplication::instance());
            monitor->setSensorOnly(true);
            // Hot-plug is not given up: a monitor that cannot start now
            // is tried again until it runs.
            monitor->startRetrying(UdevMonitor::RetryIntervalMs);
        }
        return monitor->running();
    }

private:
    // The KWin watcher once it has reported; null elsewhere.
    static const KWinWindows *kwinWindows()
    {
        const KWinWindows *kwin = KWinWindows::instance();
        return kwin && kwin->known() ? kwin : nullptr;
    }

    UdevMonitor *monitor = nullptr;
};

} // namespace

Platform &nativePlatform()
{
    static LinuxPlatform platform;
    return platform;
}
