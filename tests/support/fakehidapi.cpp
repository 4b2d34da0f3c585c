/*
 * Answers hidapi calls from one scripted state held in memory and records them for the test to
 * inspect. A test changes the Device and queues ReadSteps through the fakehid functions; the
 * extern "C" functions consult that state, build their answer and append a Call through record().
 * The state lasts for the whole process, so reset() has to run before a test that relies on the
 * defaults. It has no lock, so calls must not overlap between threads.
 */
#include "fakehidapi.h"

#include <hidapi.h>

#include "hidinfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <set>

// The fake's own device handle.
struct hid_device_
{
    int id = 0;
};

namespace fakehid {
namespace {

struct State
{
    Device device;
    std::deque<ReadStep> reads;
    std::vector<Call> calls;
    // Owns the open handles: openDevice adds them, and hid_close or reset() deletes them.
    std::set<hid_device *> handles;
    int initialisations = 0;
    int nonblocking = 0;
    int nextId = 1;
};

// Built on first use, so it is ready whichever caller comes first, even during static
// initialisation.
State &state()
{
    static State s;
    return s;
}

// Copies the bytes, because callers may reuse their buffer for the next call. Without data the
// Call's vector stays empty. Handing the result back lets a caller log and return in one
// statement.
int record(const std::string &function, std::size_t length = 0, int result = 0,
           const unsigned char *data = nullptr, std::size_t dataLength = 0)
{
    Call call;
    call.function = function;
    call.length = length;
    call.result = result;
    if (data)
        call.data.assign(data, data + dataLength);
    state().calls.push_back(call);
    return result;
}

// maxlen counts wide characters including the terminator, so "Kestrin" with a maxlen of 4 becomes
// "Kes". On failure the caller's buffer is left untouched.
int copyString(const char *function, const std::wstring &text, wchar_t *string, std::size_t maxlen)
{
    if (state().device.failStrings || !string || maxlen == 0)
        return record(function, maxlen, -1);
    std::size_t n = std::min(text.size(), maxlen - 1);
    std::wmemcpy(string, text.data(), n);
    string[n] = L'\0';
    return record(function, maxlen, 0);
}

int readReport(const char *function, unsigned char *data, std::size_t length)
{
    State &s = state();
    if (s.reads.empty())
        return record(function, length, 0);
    // Copied before the pop, which destroys the queue's own element.
    ReadStep step = s.reads.front();
    s.reads.pop_front();
    switch (step.kind) {
    case ReadStep::Nothing:
        return record(function, length, 0);
    case ReadStep::Error:
        return record(function, length, -1);
    case ReadStep::Report:
        break;
    }
    // One read uses up one step, even if the report doesn't fit: a 64-byte report read with length
    // 17 returns 17 and the other 47 bytes are lost. An empty report returns 0, just like Nothing.
    std::size_t n = std::min(step.bytes.size(), length);
    if (n > 0)
        std::memcpy(data, step.bytes.data(), n);
    return record(function, length, int(n), data, n);
}

hid_device *openDevice(const char *function)
{
    State &s = state();
    if (!s.device.present || !s.device.openable) {
        record(function, 0, -1);
        return nullptr;
    }
    hid_device *dev = new hid_device_;
    dev->id = s.nextId++;
    s.handles.insert(dev);
    record(function, 0, 0);
    return dev;
}

} // namespace

// Handles still open are deleted first, since the set holds plain pointers and assigning a new
// State would leak them. The State object itself stays in place, so a reference from device()
// remains valid and shows the defaults again.
void reset()
{
    State &s = state();
    for (hid_device *dev : s.handles)
        delete dev;
    s = State();
}

Device &device()
{
    return state().device;
}

void queueRead(const ReadStep &step)
{
    state().reads.push_back(step);
}

void queueReport(const std::vector<unsigned char> &bytes)
{
    queueRead({ReadStep::Report, bytes});
}

void queueNothing()
{
    queueRead({ReadStep::Nothing, {}});
}

void queueError()
{
    queueRead({ReadStep::Error, {}});
}

// Only the low 16 bits fit: 777 (0x0309) is stored as 0x09, 0x03, while 65536 would read back as
// 0.
void queueSample(unsigned sample)
{
    std::vector<unsigned char> bytes(64, 0);
    bytes[2] = static_cast<unsigned char>(sample & 0xFF);
    bytes[3] = static_cast<unsigned char>((sample >> 8) & 0xFF);
    queueReport(bytes);
}

// A live reference: later hidapi calls append to the list and clearCalls() empties it. callsTo()
// returns copies instead.
const std::vector<Call> &calls()
{
    return state().calls;
}

std::vector<Call> callsTo(const std::string &function)
{
    std::vector<Call> found;
    for (const Call &call : state().calls) {
        if (call.function == function)
            found.push_back(call);
    }
    return found;
}

void clearCalls()
{
    state().calls.clear();
}

int openHandles()
{
    return int(state().handles.size());
}

int initialisations()
{
    return state().initialisations;
}

int nonblocking()
{
    return state().nonblocking;
}

} // namespace fakehid

using fakehid::record;
using fakehid::state;

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    ++state().initialisations;
    return record("hid_init");
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    // Only hid_init and hid_exit move this counter, so an exit without a matching hid_init takes
    // it below zero.
    --state().initialisations;
    return record("hid_exit");
}

struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    const fakehid::Device &d = state().device;
    // As in hidapi, an id of 0 matches any vendor or product.
    bool matches = (vendor_id == 0 || vendor_id == 0x2047) && (product_id == 0 || product_id == 0x0301);
    // The openable flag is not consulted, so a device that refuses to open is still listed.
    if (!d.present || !matches) {
        record("hid_enumerate", 0, 0);
        return nullptr;
    }
    HidDeviceDescription description;
    description.path = d.path;
    description.vendorId = 0x2047;
    description.productId = 0x0301;
    description.serial = d.serial;
    description.release = d.release;
    description.manufacturer = d.manufacturer;
    description.product = d.product;
    description.interfaceNumber = d.interfaceNumber;
    hid_device_info *info = newHidDeviceInfo(description);
    record("hid_enumerate", 0, 1);
    return info;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *devs)
{
    record("hid_free_enumeration");
    freeHidDeviceInfo(devs);
}

HID_API_EXPORT hid_device *HID_API_CALL hid_open(unsigned short, unsigned short, const wchar_t *)
{
    // The ids and serial number are ignored; only the present and openable flags decide.
    return fakehid::openDevice("hid_open");
}

HID_API_EXPORT hid_device *HID_API_CALL hid_open_path(const char *)
{
    return fakehid::openDevice("hid_open_path");
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device *dev)
{
    record("hid_close");
    // Erasing a null, unknown or already closed handle finds nothing, so no handle is deleted
    // twice.
    if (state().handles.erase(dev))
        delete dev;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device *, const unsigned char *data, size_t length)
{
    // The bytes are recorded even when the write is scripted to fail, so tests can still check
    // what was attempted.
    int result = state().device.failWrite ? -1 : int(length);
    return record("hid_write", length, result, data, length);
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device *, unsigned char *data, size_t length)
{
    return fakehid::readReport("hid_read", data, length);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *, unsigned char *data, size_t length, int)
{
    // The timeout is ignored: with nothing queued the call returns 0 at once.
    return fakehid::readReport("hid_read_timeout", data, length);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device *, int nonblock)
{
    state().nonblocking = nonblock;
    // The requested mode is stored in the Call's length field. It doesn't change how reads behave,
    // as the fake never waits.
    return record("hid_set_nonblocking", std::size_t(nonblock), 0);
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device *, const unsigned char *data, size_t length)
{
    int result = state().device.failFeatureSend ? -1 : int(length);
    return record("hid_send_feature_report", length, result, data, length);
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device *, unsigned char *data, size_t length)
{
    const fakehid::Device &d = state().device;
    // The call records the request as it was handed over.
    record("hid_get_feature_report", length, 0, data, length);
    // The request had to be copied first because the reply overwrites the same buffer. This
    // reference stays valid since nothing is appended before the result is filled in.
    fakehid::Call &call = state().calls.back();
    if (d.failFeatureGet) {
        call.result = -1;
        return -1;
    }
    std::size_t n = std::min(d.featureReply.size(), length);
    if (n > 0)
        std::memcpy(data, d.featureReply.data(), n);
    call.result = int(n);
    return int(n);
}

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device *, wchar_t *string, size_t maxlen)
{
    return fakehid::copyString("hid_get_manufacturer_string", state().device.manufacturer, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device *, wchar_t *string, size_t maxlen)
{
    return fakehid::copyString("hid_get_product_string", state().device.product, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device *, wchar_t *string, size_t maxlen)
{
    return fakehid::copyString("hid_get_serial_number_string", state().device.serial, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_indexed_string(hid_device *, int string_index, wchar_t *string, size_t maxlen)
{
    // Just index 1 has a string; any other index fails without touching the buffer.
    if (string_index != 1)
        return record("hid_get_indexed_string", maxlen, -1);
    return fakehid::copyString("hid_get_indexed_string", state().device.indexed1, string, maxlen);
}

HID_API_EXPORT const wchar_t *HID_API_CALL hid_error(hid_device *)
{
    record("hid_error");
    // Points into the device's own text, so it is valid until errorText changes or reset() runs.
    // The handle is ignored, so a null one gets the same answer.
    return state().device.errorText.c_str();
}

} // extern "C"
