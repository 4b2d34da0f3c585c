#pragma once

// hidapi's device records, made and freed the way hid_enumerate's callers
// expect (every string on the C heap), for the stand-ins of hidapi.

#include <hidapi.h>

#include <string>

struct HidDeviceDescription
{
    std::string path;
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    std::wstring serial;
    unsigned short release = 0;
    std::wstring manufacturer;
    std::wstring product;
    unsigned short usagePage = 0;
    unsigned short usage = 0;
    int interfaceNumber = 0;
};

// One record, not linked to others.
hid_device_info *newHidDeviceInfo(const HidDeviceDescription &description);

// Frees a whole list.
void freeHidDeviceInfo(hid_device_info *devices);
