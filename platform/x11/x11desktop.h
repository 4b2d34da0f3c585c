#pragma once

// The X11 side of the desktop services: key injection with XTest, the
// full-screen test and the foreground process through EWMH properties.
// Everything degrades quietly without an X server.

#include <cstddef>

#include "platform/keyinput.h"

void x11SendKeyEvent(const KeyInput &input);
bool x11IsFullScreenInPlay();
bool x11ForegroundProcessName(char *processName, std::size_t size);
