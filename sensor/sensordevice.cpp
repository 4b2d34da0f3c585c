/*
 * Talks to the USB sensor through hidapi and turns its input reports into sample numbers. initUSB
 * notes the path of the first matching device, openUSB takes the handle and runs the start-up
 * exchange, and readUSB then fetches one report per call. They share one handle and one report
 * buffer, where bytes left by one step stay until a later one overwrites them. initUSB has to come
 * before openUSB, because stillEnumerated later compares against the path it stored. The class has
 * no destructor that closes the handle, so closeUSB must run before the object is deleted.
 */
#include "sensordevice.h"

#include <hidapi.h>

#include <QString>
#include <cstring>

#include "base/logging.h"
#include "detect/tickcode.h"

namespace {

// The sensor's start-up exchange.
constexpr std::size_t OutReportLength = 17;
// Must not exceed the size of reportBuffer, which hidapi fills up to this length.
constexpr std::size_t FeatureRequestLength = 256;
// Counted in wchar_t, not bytes, and equal to the length of stringBuffer.
constexpr std::size_t StringCapacity = 255;

// Copies up to the terminator or the capacity, whichever comes first; the default capacity leaves
// the terminator as the sole bound. Null gives an empty string, which matters because hidapi may
// leave a device's strings unset.
QString fromWide(const wchar_t *text, std::size_t capacity = static_cast<std::size_t>(-1))
{
    if (!text)
        return QString();
    std::size_t length = 0;
    while (length < capacity && text[length] != L'\0')
        ++length;
    return QString::fromWCharArray(text, int(length));
}

QString hidErrorText(hid_device *handle)
{
    return fromWide(hid_error(handle));
}

} // namespace

SensorDevice::SensorDevice() = default;

// Returns 0 even when no sensor is listed; sensorPath is then empty.
int SensorDevice::initUSB()
{
    // Zero for both ids matches every HID device, so the log shows what else is plugged in.
    hid_device_info *devices = hid_enumerate(0, 0);
    sensorPath.clear();
    for (hid_device_info *d = devices; d; d = d->next) {
        // hid_open takes the first device with the sensor's ids.
        if (sensorPath.empty() && d->vendor_id == VendorId && d->product_id == ProductId && d->path)
            sensorPath = d->path;
        qCDebug(lcSensor).noquote() << "Device Found\n  type: " << QString::number(d->vendor_id, 16)
                                    << QString::number(d->product_id, 16) << "\n  path: "
                                    << QString::fromLocal8Bit(d->path ? d->path : "")
                                    << "\n  serial_number: " << fromWide(d->serial_number);
        qCDebug(lcSensor).noquote() << "  Manufacturer: " << fromWide(d->manufacturer_string);
        qCDebug(lcSensor).noquote() << "  Product:      " << fromWide(d->product_string);
        qCDebug(lcSensor) << "  Release:      " << d->release_number;
        qCDebug(lcSensor) << "  Interface:    " << d->interface_number;
        qCDebug(lcSensor) << "\n";
    }
    // The path was copied into a std::string above, so it outlives the list.
    hid_free_enumeration(devices);

    std::memset(reportBuffer, 0, sizeof reportBuffer);
    reportBuffer[0] = 0x01;
    reportBuffer[1] = 0x81;
    return 0;
}

void SensorDevice::explainOpenFailure()
{
    // The open fails although the sensor is there: on Linux its hidraw node
    // is root-only unless the udev rule hands it to the desktop user.
    hid_device_info *devices = hid_enumerate(VendorId, ProductId);
    // An unplugged sensor gives an empty list and so no permission hint.
    if (devices) {
        qCWarning(lcSensor).noquote()
            << "Kestrin present at" << QString::fromLocal8Bit(devices->path ? devices->path : "")
            << "but it cannot be opened, most likely no permission on it: install the udev rule"
            << "70-kestrin.rules and plug the sensor in again";
    }
    hid_free_enumeration(devices);
}

QString SensorDevice::queryString(int (*query)(hid_device_ *, wchar_t *, std::size_t), const char *failure,
                                  const char *label)
{
    // Without this, a failed query would log the text left by the one before.
    stringBuffer[0] = L'\0';
    lastResult = query(handle, stringBuffer, StringCapacity);
    if (lastResult < 0)
        qCDebug(lcSensor) << failure;
    const QString text = fromWide(stringBuffer, StringCapacity);
    qCDebug(lcSensor).noquote() << label << text;
    return lastResult < 0 ? QString() : text;
}

// Sets just the report id and the command; the remaining 15 of the 17 bytes go out as the buffer
// holds them, so the caller prepares them.
void SensorDevice::sendOutputReport(unsigned char command, const char *failure)
{
    reportBuffer[0] = 0x01;
    reportBuffer[1] = command;
    lastResult = hid_write(handle, reportBuffer, OutReportLength);
    if (lastResult < 0) {
        qCWarning(lcSensor) << failure;
        qCWarning(lcSensor).noquote() << "Error: " << hidErrorText(handle);
    }
}

// Returns 1 only when no handle could be had. A failure later in the exchange is logged at most,
// and the sensor still counts as open.
int SensorDevice::openUSB()
{
    handle = hid_open(VendorId, ProductId, nullptr);
    if (!handle) {
        qCWarning(lcSensor) << "unable to open device";
        explainOpenFailure();
        return 1;
    }

    manufacturerName =
        queryString(hid_get_manufacturer_string, "Unable to read manufacturer string", "Manufacturer String: ");
    productName = queryString(hid_get_product_string, "Unable to read product string", "Product String: ");
    serialNumber =
        queryString(hid_get_serial_number_string, "Unable to read serial number string", "Serial Number String: ");
    qCDebug(lcSensor) << "\n";
    queryString([](hid_device *h, wchar_t *text, std::size_t capacity) {
        return hid_get_indexed_string(h, 1, text, capacity);
    }, "Unable to read indexed string 1", "Indexed String 1: ");

    // Has to precede the first read, which would otherwise wait for a report and hold up the event
    // loop, as would the later poll ticks.
    lastResult = hid_set_nonblocking(handle, 1);

    // Whatever this read receives stays in the buffer behind the feature
    // report's first five bytes.
    lastResult = hid_read(handle, reportBuffer, OutReportLength);

    reportBuffer[0] = 0x02;
    reportBuffer[1] = 0xA0;
    reportBuffer[2] = 0x0A;
    reportBuffer[3] = 0x00;
    reportBuffer[4] = 0x00;
    lastResult = hid_send_feature_report(handle, reportBuffer, OutReportLength);
    if (lastResult < 0)
        qCWarning(lcSensor) << "Unable to send a feature report.";

    std::memset(reportBuffer, 0, sizeof reportBuffer);
    reportBuffer[0] = 0x02;
    lastResult = hid_get_feature_report(handle, reportBuffer, FeatureRequestLength);
    if (lastResult < 0) {
        qCWarning(lcSensor) << "Unable to get a feature report.";
        qCWarning(lcSensor).noquote() << hidErrorText(handle);
    } else {
        qCDebug(lcSensor) << "Feature Report   ";
        // Keeps the dump inside the buffer whatever length hidapi reports.
        const int count = lastResult < int(sizeof reportBuffer) ? lastResult : int(sizeof reportBuffer);
        for (int i = 0; i < count; ++i)
            qCDebug(lcSensor) << unsigned(reportBuffer[i]);
        qCDebug(lcSensor) << "\n";
    }

    // Clears the feature report's bytes so they are not sent out as part of the output reports.
    std::memset(reportBuffer, 0, sizeof reportBuffer);
    sendOutputReport(0x80, "Unable to write()");
    // The other bytes are still zero.
    sendOutputReport(0x81, "Unable to write() (2)");
    return 0;
}

// Sets value only when it returns ReadSample; otherwise the caller's number is untouched. A device
// that never opened gives ReadError, which makes CheckDetachDev release it.
KESTRIN_TICK_CODE int SensorDevice::readUSB(unsigned int &value)
{
    if (!handle)
        return ReadError;
    lastResult = hid_read(handle, reportBuffer, sizeof reportBuffer);
    if (lastResult == 0) {
        qCDebug(lcSensorRead) << "waiting...\n";
        return ReadNothing;
    }
    if (lastResult < 0) {
        qCDebug(lcSensorRead) << "Unable to read()\n";
        return ReadError;
    }
    // Bytes 2 and 3 carry the sample; a shorter report would leave the
    // previous report's bytes there.
    if (lastResult < 4)
        return ReadShortReport;
    // Low byte first: bytes 0xFF and 0x01 give 255 + 256 * 1 = 511.
    value = unsigned(reportBuffer[2]) + 256u * unsigned(reportBuffer[3]);
    return ReadSample;
}

bool SensorDevice::stillEnumerated() const
{
    hid_device_info *devices = hid_enumerate(VendorId, ProductId);
    bool found = false;
    // With a stored path, a second sensor of the same kind at another path does not count as this
    // one.
    for (hid_device_info *d = devices; d && !found; d = d->next)
        found = sensorPath.empty() || (d->path && sensorPath == d->path);
    hid_free_enumeration(devices);
    return found;
}

bool SensorDevice::sensorListed()
{
    hid_device_info *devices = hid_enumerate(VendorId, ProductId);
    hid_free_enumeration(devices);
    return devices != nullptr;
}

// Works without an open handle too, so a device whose open failed can be released the same way.
int SensorDevice::closeUSB()
{
    if (handle)
        hid_close(handle);
    // A second close (or a read after this one) then finds no handle.
    handle = nullptr;
    // Frees hidapi's global state; the next enumeration or open initialises it again by itself.
    hid_exit();
    return 0;
}
