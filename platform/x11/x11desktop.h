#pragma once

// The X11 side of the desktop services: key injection with XTest, the
// full-screen test and the foreground process through EWMH properties,
// with the primary monitor's size from RandR. Everything degrades quietly
// without an X server.

#include <cstddef>
#include <string>

#include "platform/keyinput.h"

void x11SendKeyEvent(const KeyInput &input);
bool x11IsFullScreenInPlay();
bool x11ForegroundProcessName(char *processName, std::size_t size);

// Module names reach the hook library cut to this many characters, as the
// Windows module name query cuts them.
constexpr std::size_t moduleNameMaxLength = 59;

// The module name of a process: the base name of /proc/PID/exe, or
// /proc/PID/comm where the executable link cannot be read. Empty when the
// process is gone.
std::string moduleNameOfProcess(long pid);

// Copies name (UTF-8), cut to moduleNameMaxLength characters and to the
// buffer without splitting a character, NUL-terminated into out. False
// (out untouched) when not one character fits.
bool storeModuleName(const std::string &name, char *out, std::size_t size);
