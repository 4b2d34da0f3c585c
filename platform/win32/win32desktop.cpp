// Key injection, the full-screen test and the foreground process name.
#include "win32platform.h"

#include <windows.h>

bool win32IsFullScreenInPlay()
{
    return false;
}

bool win32ForegroundProcessName(char *, std::size_t)
{
    return false;
}

void win32SendKeyEvent(const KeyInput &)
{
}
