// USB device notifications and the blocking wait.
#include "win32platform.h"

#include <windows.h>
#include <dbt.h>
#include <initguid.h>
#include <usbiodef.h>

static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) == 32, "the filter record is 32 bytes");

void *win32RegisterUsbNotifications(std::uintptr_t window)
{
    // Every USB device interface, delivered as WM_DEVICECHANGE to the window.
    DEV_BROADCAST_DEVICEINTERFACE_W filter;
    ZeroMemory(&filter, sizeof filter);
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_reserved = 0;
    filter.dbcc_classguid = GUID_DEVINTERFACE_USB_DEVICE;
    // The handle stays registered for the life of the process.
    return RegisterDeviceNotificationW(reinterpret_cast<HANDLE>(window), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void win32Wait(unsigned milliseconds)
{
    Sleep(milliseconds);
}
