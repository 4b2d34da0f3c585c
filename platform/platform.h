#pragma once

// The desktop services the program needs from the operating system, behind
// one small interface: key injection, showing the desktop and opening a file
// manager, the window in front, USB device notifications and a blocking wait. This header stays free of Qt so the
// Windows implementation can be built with a plain cross compiler.

#include <cstddef>
#include <cstdint>

#include "keyinput.h"

// What a USB device notification amounts to.
enum class DeviceAction
{
    None,       // not a device notification, or one the program ignores
    Paint,      // the window's paint message (where device notifications are registered)
    Arrival,    // a device interface arrived
    Removal,    // a device was removed
    Change,     // the device tree changed
    Unknown     // a device notification of another kind
};

class DeviceEventSink
{
public:
    virtual ~DeviceEventSink() = default;
    virtual void deviceEvent(DeviceAction action) = 0;
};

class Platform
{
public:
    virtual ~Platform() = default;

    // Injects one key event into the desktop's input. Nothing is reported.
    virtual void sendKeyEvent(const KeyInput &input) = 0;

    // The window switch through the desktop's own means: show the desktop,
    // and open a file manager window on the home folder. Each returns the
    // name of the means it used, or nullptr where the platform has none of
    // its own; the window switch then types the key chord instead.
    virtual const char *showDesktop() = 0;
    virtual const char *openFileManager() = 0;

    // False where injected keys reach no window (a native Wayland client):
    // a half of the window switch without a means of its own is then left
    // out rather than typed into nothing.
    virtual bool canTypeKeys() { return true; }

    // Readies a top-level window, just before it is shown, as a notification
    // that the desktop leaves in place when it shows the desktop and never
    // gives the focus; throughShowDesktop: the desktop is about to be shown
    // (the window switch) while it is up. Where the platform needs nothing
    // for that, nothing.
    virtual void prepareNotificationWindow(std::uintptr_t /*nativeWindow*/, bool /*throughShowDesktop*/) {}

    // The free area of the primary monitor in device pixels, where the
    // platform knows it better than the toolkit's screens (RandR monitors
    // that share one X screen). False: the toolkit's answer stands.
    virtual bool primaryFreeArea(int & /*x*/, int & /*y*/, int & /*width*/, int & /*height*/) { return false; }

    // True when the window in front is topmost and at least as wide and as
    // high as the screen: on Windows the primary screen, on X11 the monitor
    // that holds the window.
    virtual bool isFullScreenInPlay() = 0;

    // Writes the module base name of the foreground window's process,
    // cut to 59 characters and NUL-terminated, into processName (size
    // bytes). Returns false, leaving the buffer alone, when it cannot be read.
    virtual bool foregroundProcessName(char *processName, std::size_t size) = 0;

    // Blocks the calling thread for the given time.
    virtual void blockingWait(unsigned milliseconds) = 0;

    // Starts USB device notifications for the given native window. Where
    // the notifications come as window messages (Windows) they reach
    // MainWindow::nativeEvent and the sink is not used; elsewhere the
    // platform calls the sink. Returns false when nothing could be started.
    virtual bool startDeviceNotifications(std::uintptr_t nativeWindow, DeviceEventSink *sink) = 0;
};

// The platform of the system the program was built for: the X11 layer on
// Linux, the Win32 layer on Windows.
Platform &nativePlatform();

// The platform in use: the one for this desktop, or the one a test set.
Platform &currentPlatform();

// Tests put a fake in place (nullptr restores the real one). Not owned.
void setPlatformForTesting(Platform *platform);
