#include "devicemessage.h"

#include <cstring>

DeviceAction classifyWindowMessage(unsigned message, std::uintptr_t wParam, std::uint32_t deviceType)
{
    if (message == WindowMessagePaint)
        return DeviceAction::Paint;
    if (message != WindowMessageDeviceChange)
        return DeviceAction::None;
    switch (wParam) {
    case DeviceNodesChanged:
        return DeviceAction::Change;
    case DeviceArrival:
        // Only device interfaces count; volumes, ports and the like do not.
        return deviceType == DeviceTypeInterface ? DeviceAction::Arrival : DeviceAction::None;
    case DeviceRemoveComplete:
        return DeviceAction::Removal;
    default:
        return DeviceAction::Unknown;
    }
}

DeviceAction classifyUdevAction(const char *action)
{
    if (!action)
        return DeviceAction::Unknown;
    if (std::strcmp(action, "add") == 0)
        return DeviceAction::Arrival;
    if (std::strcmp(action, "remove") == 0)
        return DeviceAction::Removal;
    if (std::strcmp(action, "change") == 0)
        return DeviceAction::Change;
    return DeviceAction::Unknown;
}
