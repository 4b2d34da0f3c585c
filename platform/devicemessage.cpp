#include "devicemessage.h"

DeviceAction classifyWindowMessage(unsigned, std::uintptr_t, std::uint32_t)
{
    return DeviceAction::None;
}

DeviceAction classifyUdevAction(const char *)
{
    return DeviceAction::None;
}
