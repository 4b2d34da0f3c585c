/*
 * Adapts the win32 functions to the Platform interface, mostly by plain forwarding, and supplies
 * the native platform on Windows.
 */
#include "win32platform.h"

namespace {

class Win32Platform : public Platform
{
public:
    void sendKeyEvent(const KeyInput &input) override { win32SendKeyEvent(input); }
    // Windows+D and Windows+E through SendInput are the desktop's own means.
    const char *showDesktop() override { return nullptr; }
    const char *openFileManager() override { return nullptr; }
    bool isFullScreenInPlay() override { return win32IsFullScreenInPlay(); }
    bool foregroundProcessName(char *processName, std::size_t size) override
    {
        return win32ForegroundProcessName(processName, size);
    }
    void blockingWait(unsigned milliseconds) override { win32Wait(milliseconds); }
    bool startDeviceNotifications(std::uintptr_t window, DeviceEventSink *) override
    {
        // The registration handle serves only as a success flag here; null means nothing was
        // started.
        return win32RegisterUsbNotifications(window) != nullptr;
    }
};

} // namespace

Platform &win32Platform()
{
    // Built on the first call and shared by all callers, so the returned reference stays valid
    // until the program exits.
    static Win32Platform platform;
    return platform;
}

Platform &nativePlatform()
{
    return win32Platform();
}
