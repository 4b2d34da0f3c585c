#pragma once

// Classification of the window messages and udev actions that carry USB
// device notifications. Free of Qt and of Windows headers, so both the
// Windows build and the Linux test suite use the same code.

#include <cstdint>

#include "platform.h"

// Windows message numbers and parameters the classification knows.
constexpr unsigned WindowMessagePaint = 0x000F;          // WM_PAINT
constexpr unsigned WindowMessageDeviceChange = 0x0219;   // WM_DEVICECHANGE
constexpr std::uintptr_t DeviceNodesChanged = 0x0007;    // DBT_DEVNODES_CHANGED
constexpr std::uintptr_t DeviceArrival = 0x8000;         // DBT_DEVICEARRIVAL
constexpr std::uintptr_t DeviceRemoveComplete = 0x8004;  // DBT_DEVICEREMOVECOMPLETE
constexpr std::uint32_t DeviceTypeInterface = 5;         // DBT_DEVTYP_DEVICEINTERFACE

// deviceType is the dbch_devicetype of the DEV_BROADCAST_HDR that lParam
// points to; it is only looked at for an arrival.
DeviceAction classifyWindowMessage(unsigned message, std::uintptr_t wParam, std::uint32_t deviceType);

// A udev action ("add", "remove", "change", anything else).
DeviceAction classifyUdevAction(const char *action);

// The Kestrin's USB identity, as device events name it.
constexpr unsigned SensorVendorId = 0x2047;
constexpr unsigned SensorProductId = 0x0301;

// udev's ID_VENDOR_ID and ID_MODEL_ID (or the sysfs idVendor and
// idProduct): four hexadecimal digits each.
bool isSensorUsbIds(const char *vendorId, const char *productId);

// udev's PRODUCT property of a USB device: "vendor/product/release" in
// hexadecimal without leading zeros ("2047/301/100").
bool isSensorProductProperty(const char *product);

// A Windows device interface name, such as
// "\\?\USB#VID_2047&PID_0301#SERIAL#{a5dcbf10-6530-11d2-901f-00c04fb951ed}".
bool isSensorInterfaceName(const wchar_t *name);
