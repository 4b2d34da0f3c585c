// The platform of a Linux desktop: X11 for keys and windows, the session
// bus or xdg-open for the file manager, udev for device events.
#include <QGuiApplication>

#include <chrono>
#include <thread>

#include "filemanager.h"
#include "platform/platform.h"
#include "udevmonitor.h"
#include "x11desktop.h"

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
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
        return onX11() && x11ShowDesktop() ? "_NET_SHOWING_DESKTOP" : nullptr;
    }

    const char *openFileManager() override { return openFileManagerOnHome(); }

    void prepareNotificationWindow(std::uintptr_t nativeWindow) override
    {
        if (onX11())
            x11MakeNotificationWindow(nativeWindow);
    }

    bool primaryFreeArea(int &x, int &y, int &width, int &height) override
    {
        return onX11() && x11PrimaryFreeArea(x, y, width, height);
    }

    bool isFullScreenInPlay() override { return onX11() && x11IsFullScreenInPlay(); }

    bool foregroundProcessName(char *processName, std::size_t size) override
    {
        return onX11() && x11ForegroundProcessName(processName, size);
    }

    void blockingWait(unsigned milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    bool startDeviceNotifications(std::uintptr_t, DeviceEventSink *sink) override
    {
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
    UdevMonitor *monitor = nullptr;
};

} // namespace

Platform &nativePlatform()
{
    static LinuxPlatform platform;
    return platform;
}
