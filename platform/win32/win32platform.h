#pragma once

// The Windows desktop services, written against the Win32 calls directly.
// No Qt here: these sources are built with a plain cross compiler too.

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// The full-screen test: a topmost foreground window at least as large as
// the primary screen.
bool win32IsFullScreenInPlay();

// Module base name of the foreground window's process, cut to 59
// characters, converted with wcstombs into processName.
bool win32ForegroundProcessName(char *processName, std::size_t size);

// One key event through SendInput.
void win32SendKeyEvent(const KeyInput &input);

// RegisterDeviceNotificationW for every USB device interface on the
// window; returns the notification handle (null on failure).
void *win32RegisterUsbNotifications(std::uintptr_t window);

// What a window message means for the sensor link: the paint and
// device-change messages as classifyWindowMessage has them, where an
// arrival or removal counts only for the Kestrin's own device interface
// (its name carries VID_2047&PID_0301); every other device's is None.
DeviceAction win32DeviceMessageAction(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// Sleep.
void win32Wait(unsigned milliseconds);

// The platform object that bundles the calls above.
Platform &win32Platform();
