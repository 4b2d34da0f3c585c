// USB device notifications and the blocking wait.
#include "win32platform.h"

#include <windows.h>

void *win32RegisterUsbNotifications(std::uintptr_t)
{
    return nullptr;
}

void win32Wait(unsigned milliseconds)
{
    Sleep(milliseconds);
}
