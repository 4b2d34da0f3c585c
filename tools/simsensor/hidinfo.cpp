/*
 * Builds hidapi device records from plain descriptions and frees them again. Structs and strings
 * both come from the C allocator, so free must release them, never delete.
 */
#include "hidinfo.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The extra element is the terminator, which c_str() supplies.
char *duplicate(const std::string &text)
{
    auto *copy = static_cast<char *>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

wchar_t *duplicate(const std::wstring &text)
{
    auto *copy = static_cast<wchar_t *>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

// calloc zeroes the record, so its next pointer is null and the record is a complete list of one.
hid_device_info *newHidDeviceInfo(const HidDeviceDescription &d)
{
    auto *info = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
    info->path = duplicate(d.path);
    info->vendor_id = d.vendorId;
    info->product_id = d.productId;
    info->serial_number = duplicate(d.serial);
    info->release_number = d.release;
    info->manufacturer_string = duplicate(d.manufacturer);
    info->product_string = duplicate(d.product);
    info->usage_page = d.usagePage;
    info->usage = d.usage;
    info->interface_number = d.interfaceNumber;
    info->bus_type = HID_API_BUS_USB;
    return info;
}

void freeHidDeviceInfo(hid_device_info *devices)
{
    // next is read before the record holding it is freed. A null list frees nothing.
    while (devices) {
        hid_device_info *next = devices->next;
        std::free(devices->path);
        std::free(devices->serial_number);
        std::free(devices->manufacturer_string);
        std::free(devices->product_string);
        std::free(devices);
        devices = next;
    }
}
