// USB device notifications and the blocking wait.
#include "win32platform.h"

#include <windows.h>
#include <dbt.h>
#include <initguid.h>
#include <usbiodef.h>

#include <cstddef>
#include <string>

#include "platform/devicemessage.h"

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

DeviceAction win32DeviceMessageAction(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    const auto *header = reinterpret_cast<const DEV_BROADCAST_HDR *>(lParam);
    const std::uint32_t deviceType =
        message == WM_DEVICECHANGE && wParam == DBT_DEVICEARRIVAL && header ? header->dbch_devicetype : 0;
    const DeviceAction action = classifyWindowMessage(message, wParam, deviceType);
    if (action != DeviceAction::Arrival && action != DeviceAction::Removal)
        return action;
    // Only the sensor's own interface counts: other devices come and go
    // without a word.
    if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE)
        return DeviceAction::None;
    const auto *record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W *>(header);
    const std::size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    if (record->dbcc_size <= nameOffset)
        return DeviceAction::None;
    // The name ends at its NUL or at the end of the record, whichever
    // comes first.
    const std::size_t capacity = (record->dbcc_size - nameOffset) / sizeof(wchar_t);
    std::wstring name;
    for (std::size_t i = 0; i < capacity && record->dbcc_name[i]; ++i)
        name += record->dbcc_name[i];
    return isSensorInterfaceName(name.c_str()) ? action : DeviceAction::None;
}
