/*
 * Turns raw device notifications into DeviceAction values and, separately, tells whether the ids
 * or names that come with them belong to the sensor. The classifiers say what happened; the
 * isSensor functions say to which device. The two that read ids share parseHex and compare
 * numbers, so letter case and leading zeros make no difference. Null or malformed text counts as
 * no match.
 */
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

namespace {

// A whole hexadecimal number (no sign, no prefix, nothing after it) that
// ends at one of the given characters.
bool parseHex(const char *text, char end, unsigned &value)
{
    // An empty field is refused rather than read as zero.
    if (!text || !*text || *text == end)
        return false;
    unsigned long result = 0;
    const char *p = text;
    for (; *p && *p != end; ++p) {
        const char c = *p;
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return false;
        result = result * 16 + digit;
        // Checked after each digit, so result is at most 0xFFFF before the next multiplication and
        // cannot overflow, however long the text is.
        if (result > 0xFFFF)
            return false;
    }
    value = unsigned(result);
    return true;
}

wchar_t upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c;
}

} // namespace

bool isSensorUsbIds(const char *vendorId, const char *productId)
{
    unsigned vendor = 0;
    unsigned product = 0;
    return parseHex(vendorId, '\0', vendor) && parseHex(productId, '\0', product) && vendor == SensorVendorId
        && product == SensorProductId;
}

bool isSensorProductProperty(const char *product)
{
    if (!product)
        return false;
    const char *slash = std::strchr(product, '/');
    if (!slash)
        return false;
    // For "2047/301/100" the first call stops at the slash with 0x2047, and the second reads 301
    // as 0x301, equal to 0x0301. parseHex also accepts text that ends at its NUL, so the last
    // strchr is what refuses "2047/301" without a third field.
    unsigned vendor = 0;
    unsigned model = 0;
    return parseHex(product, '/', vendor) && parseHex(slash + 1, '/', model) && std::strchr(slash + 1, '/')
        && vendor == SensorVendorId && model == SensorProductId;
}

bool isSensorInterfaceName(const wchar_t *name)
{
    if (!name)
        return false;
    // Windows writes the ids in upper case, but nothing promises it.
    static const wchar_t key[] = L"VID_2047&PID_0301";
    // Less one for the terminator, which must not take part in the match.
    const std::size_t keyLength = sizeof key / sizeof key[0] - 1;
    // Tries the key at each position of the name. The test of start[i] ends a comparison at the
    // name's NUL, so a short tail is not read past its end.
    for (const wchar_t *start = name; *start; ++start) {
        std::size_t i = 0;
        while (i < keyLength && start[i] && upper(start[i]) == key[i])
            ++i;
        if (i == keyLength)
            return true;
    }
    return false;
}
