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

// Sleep.
void win32Wait(unsigned milliseconds);

// The platform object that bundles the calls above.
Platform &win32Platform();
