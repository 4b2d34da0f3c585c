// A simulated Kestrin behind hidapi's own interface. Preloaded in front of
// the system's hidapi (LD_PRELOAD), it lets the unchanged program talk to
// a sensor that plays a script:
//   KESTRIN_SIM_SCRIPT  the script (see simscript.h), one line per 10 ms
//                       slot counted from the open; unset: a steady 511
//   KESTRIN_SIM_ABSENT  "1": no sensor (empty enumeration, the open fails)
//   KESTRIN_SIM_PRESENT_FILE  the sensor is plugged in while this file
//                       exists: without it enumeration is empty, the open
//                       fails and reads of an open handle fail for good
//                       (a handle follows the file named at its open)
//   KESTRIN_SIM_LOG     a file that gets one line per call and per report
//                       the program sends, in hex
//   KESTRIN_SIM_LOG_TIMES  "1": each log line starts with the monotonic
//                       clock (CLOCK_MONOTONIC) in seconds, to the microsecond

#include <hidapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include <time.h>
#include <unistd.h>
#include <vector>

#include "hidinfo.h"
#include "simscript.h"

// Keeps the hidapi functions visible to the dynamic linker even when the library is built with
// hidden symbols; preloading depends on that.
#define SIM_EXPORT __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned short SimVendorId = 0x2047;
constexpr unsigned short SimProductId = 0x0301;
constexpr std::size_t ReportSize = 64;
// In reports, not bytes. At one report per 10 ms slot the queue holds the last 640 ms.
constexpr std::size_t QueueLimit = 64;
constexpr std::size_t FeatureReportSize = 17;
constexpr auto SlotLength = std::chrono::milliseconds(10);

const wchar_t *const Manufacturer = L"Talvo";
const wchar_t *const Product = L"Kestrin (simulated)";
const wchar_t *const Serial = L"SIM0001";
const char *const DevicePath = "simulated-kestrin";

using Report = std::array<unsigned char, ReportSize>;

// Guards the script and the state of the handles. The exported functions hold it for their whole
// run, except that a waiting read lets it go while it sleeps.
std::recursive_mutex lock;
// One script for all handles; an open that finds the sensor present loads it anew.
simscript::Script script;

// The presence file of the moment; empty without one.
std::string presenceFile()
{
    const char *presence = std::getenv("KESTRIN_SIM_PRESENT_FILE");
    return presence ? presence : "";
}

// An empty name means that no presence file is in use, so the sensor counts as plugged in. F_OK
// asks only whether the file exists, not whether it can be read.
bool unpluggedBy(const std::string &presence)
{
    return !presence.empty() && access(presence.c_str(), F_OK) != 0;
}

// The environment is looked at on each call, so enumerations and opens follow a change made while
// the program runs.
bool absent()
{
    const char *value = std::getenv("KESTRIN_SIM_ABSENT");
    if (value && std::strcmp(value, "1") == 0)
        return true;
    return unpluggedBy(presenceFile());
}

// Opened on the first call and kept, so later changes to the variable have no effect. Append mode
// keeps the lines of earlier runs. Null, when no log is named or it cannot be opened, turns
// logging off.
std::FILE *logFile()
{
    static std::FILE *file = [] {
        const char *path = std::getenv("KESTRIN_SIM_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

// The attribute lets the compiler check the arguments against the format: the format is parameter
// 1, its values start at parameter 2.
void logLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

bool logTimes()
{
    static const bool times = [] {
        const char *value = std::getenv("KESTRIN_SIM_LOG_TIMES");
        return value && std::strcmp(value, "1") == 0;
    }();
    return times;
}

void logLine(const char *format, ...)
{
    std::FILE *file = logFile();
    if (!file)
        return;
    if (logTimes()) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Nanoseconds are cut to microseconds and padded to six digits: 5000000 ns is printed as
        // .005000, where without the padding it would read as .5000.
        std::fprintf(file, "%lld.%06ld ", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    // Flushed line by line, so the log is up to date while the program still runs and keeps its
    // last lines if the program is killed.
    std::fflush(file);
}

// Collects the bytes into one string first, so that a report becomes a single log line with a
// single time stamp. Without a log it returns before doing any of that work.
void logBytes(const char *what, const unsigned char *data, std::size_t length)
{
    std::FILE *file = logFile();
    if (!file)
        return;
    std::string line = what;
    line += ':';
    // A space, two hex digits and the terminator.
    char hex[4];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", data ? data[i] : 0);
        line += hex;
    }
    logLine("%s", line.c_str());
}

void loadScriptFromEnvironment()
{
    const char *path = std::getenv("KESTRIN_SIM_SCRIPT");
    // Emptied first, so a script that cannot be read leaves no slots of an earlier one behind. An
    // empty script gives no reports, but the open still succeeds.
    script = simscript::Script();
    if (!path || !*path) {
        // One slot is enough for a steady value, because the last line of a script without
        // "repeat" goes on after its end.
        simscript::Line quiet;
        quiet.kind = simscript::Line::Sample;
        quiet.value = 511;
        script.slotLines.push_back(quiet);
        logLine("script: none given, a steady 511");
        return;
    }
    if (!simscript::loadScript(path, script)) {
        std::fprintf(stderr, "simsensor: cannot read the script %s; no reports\n", path);
        logLine("script: cannot read %s", path);
        return;
    }
    logLine("script: %s, %zu slots", path, script.slotLines.size());
    // Invalid lines do not stop the script. They take up no slot, so the lines after them play 10
    // ms earlier for each one left out.
    for (const simscript::Problem &problem : script.problems) {
        std::fprintf(stderr, "simsensor: %s:%zu: %s (line left out)\n", path, problem.lineNumber,
                     problem.reason.c_str());
        logLine("script: line %zu left out: %s", problem.lineNumber, problem.reason.c_str());
    }
}

// Zero matches every id, as hid_enumerate defines it; hid_open does not use this and wants the
// exact ids.
bool matches(unsigned short vendorId, unsigned short productId)
{
    return (vendorId == 0 || vendorId == SimVendorId) && (productId == 0 || productId == SimProductId);
}

int copyString(const wchar_t *text, wchar_t *string, std::size_t maxlen)
{
    if (!string || maxlen == 0)
        return -1;
    // wcsncpy writes no terminator when the text fills the buffer, so the last element is set by
    // hand. With maxlen 4, "Talvo" becomes "Tal".
    std::wcsncpy(string, text, maxlen);
    string[maxlen - 1] = L'\0';
    return 0;
}

// The record belongs to whoever receives it: the program for an enumeration, which returns it
// through hid_free_enumeration, or the handle, which frees it in hid_close.
hid_device_info *newDeviceInfo()
{
    HidDeviceDescription d;
    d.path = DevicePath;
    d.vendorId = SimVendorId;
    d.productId = SimProductId;
    d.serial = Serial;
    d.release = 0x0100;
    d.manufacturer = Manufacturer;
    d.product = Product;
    d.usagePage = 0xFF00;
    d.usage = 0x0001;
    return newHidDeviceInfo(d);
}

} // namespace

// One open simulated sensor: its clock, its queue of input reports.
struct hid_device_
{
    // Slot 0 starts here. The steady clock keeps the slots even when the system time is changed.
    Clock::time_point opened = Clock::now();
    std::size_t nextSlot = 0;          // the first slot not yet played
    // The queue of input reports: a ring of QueueLimit whose oldest report
    // goes when a new one finds it full; a read allocates nothing.
    std::array<Report, QueueLimit> queue{};
    std::size_t queueFirst = 0;
    std::size_t queueCount = 0;
    bool nonblocking = false;
    bool unplugged = false;            // once unplugged, this handle never reads again
    // Never empty: it starts with FeatureReportSize zeros and is replaced only by reports of at
    // least one byte. hid_get_feature_report relies on this when it writes to the first byte.
    std::vector<unsigned char> feature = std::vector<unsigned char>(FeatureReportSize, 0);
    // Set by failing reads and not reset by later good ones. It points to string literals, so
    // there is nothing to free.
    const wchar_t *error = L"Success";
    // The presence file named when the handle was opened: a read looks at
    // the file, not at the environment, which it would have to search on
    // every poll tick of the program.
    std::string presence = presenceFile();
    // Made by the first hid_get_device_info and owned by the handle until hid_close.
    hid_device_info *info = nullptr;

    std::size_t currentSlot() const
    {
        // Dividing two durations gives a whole number, rounded down: 25 ms after the open is slot
        // 2.
        return std::size_t((Clock::now() - opened) / SlotLength);
    }

    void push(unsigned sample)
    {
        // The oldest report gives way by moving the start of the ring on by one, which frees
        // exactly the place the new report is written to.
        if (queueCount == QueueLimit) {
            queueFirst = (queueFirst + 1) % QueueLimit;
            --queueCount;
        }
        // The index wraps around: with queueFirst 63 and one report queued, the new one goes to
        // place 0.
        Report &report = queue[(queueFirst + queueCount) % QueueLimit];
        report.fill(0);
        // The sample is stored low byte first: 511 becomes FF in byte 2 and 01 in byte 3. The log
        // line in readTimeout puts it together the same way.
        report[2] = static_cast<unsigned char>(sample & 0xFF);
        report[3] = static_cast<unsigned char>(sample >> 8);
        ++queueCount;
    }

    // Plays every slot up to the present one into the queue.
    void catchUp(std::size_t now)
    {
        // A repeating script has no end, so the loop below covers every slot up to now. Otherwise
        // it stops after the last line and the rest is handled further down. With three lines and
        // now at 5, the loop plays slots 0 to 2 and the tail stands for slots 3 to 5.
        const std::size_t end = script.repeats ? now + 1 : script.slotLines.size();
        for (; nextSlot <= now && nextSlot < end; ++nextSlot) {
            const simscript::Line &line = script.slot(nextSlot);
            if (line.kind == simscript::Line::Sample)
                push(line.value);
        }
        // All slots up to now are played, or were already played by an earlier read in the same
        // slot; going on would queue a report twice.
        if (nextSlot > now)
            return;
        // Past the script's end every slot is the last line again; more
        // than a queue's worth of it cannot change what is queued.
        const simscript::Line last = script.slot(nextSlot);
        if (last.kind == simscript::Line::Sample) {
            // After a pause of 1000 slots only 64 reports are pushed, which already replace the
            // whole queue.
            const std::size_t count = std::min(now + 1 - nextSlot, QueueLimit);
            for (std::size_t i = 0; i < count; ++i)
                push(last.value);
        }
        // Marks the skipped slots as played too, so the next read does not push them again.
        nextSlot = now + 1;
    }

    // -1 for the error slot, 0 for nothing waiting, else the length.
    int take(unsigned char *data, std::size_t length, bool &retry)
    {
        // Tells the caller that a result of 0 means nothing has come yet and that waiting may
        // help; errors and reports leave it false.
        retry = false;
        // The flag is tested first and stays set, so putting the file back does not revive this
        // handle; the program has to open the sensor again.
        if (unplugged || unpluggedBy(presence)) {
            unplugged = true;
            error = L"simulated sensor unplugged";
            return -1;
        }
        // Slots are played before the error test, so samples due before an error slot are queued
        // and can still be read after it. The test looks only at the present slot: reads fail
        // during its 10 ms, and an error slot that passes between two reads goes unnoticed. As the
        // last line of a script without "repeat", an error goes on for good.
        const std::size_t now = currentSlot();
        catchUp(now);
        if (script.slot(now).kind == simscript::Line::Error) {
            error = L"simulated read error";
            return -1;
        }
        if (queueCount == 0) {
            retry = true;
            return 0;
        }
        // A shorter buffer gets the first bytes, and the rest of that report is dropped with it.
        const std::size_t n = std::min(length, ReportSize);
        std::memcpy(data, queue[queueFirst].data(), n);
        queueFirst = (queueFirst + 1) % QueueLimit;
        --queueCount;
        return int(n);
    }

    Clock::time_point nextSlotStart() const
    {
        // 25 ms after the open this gives 30 ms, the start of slot 3, when the next report can
        // fall due at the earliest.
        return opened + SlotLength * (currentSlot() + 1);
    }
};

namespace {

// Shared by both open functions, which check the ids or the path first and hold the lock; how is
// the start of their log line.
hid_device *openSimulated(const char *how)
{
    if (absent()) {
        logLine("%s = null (sensor absent)", how);
        return nullptr;
    }
    // Loaded before the handle is made, because the handle's clock starts at its construction; the
    // time spent reading the file then does not use up slots.
    loadScriptFromEnvironment();
    auto *dev = new hid_device_;
    logLine("%s = handle", how);
    return dev;
}

// As the milliseconds of readTimeout: wait as the handle is set, not at all
// when nonblocking, else until a report comes.
constexpr int HandleMode = std::numeric_limits<int>::min();

// Plays the script up to now and takes one report; when none is waiting it sleeps until the next
// slot or the deadline and tries again. Zero milliseconds tries once, a negative value waits
// without limit.
int readTimeout(const char *function, hid_device *dev, unsigned char *data, size_t length, int milliseconds)
{
    // A unique_lock, because the loop has to release and retake it around the sleep.
    std::unique_lock<std::recursive_mutex> guard(lock);
    if (!dev || !data) {
        logLine("%s %zu = -1", function, length);
        return -1;
    }
    if (milliseconds == HandleMode)
        milliseconds = dev->nonblocking ? 0 : -1;
    int result = 0;
    Clock::time_point deadline;
    // Fixed once before the loop, so that repeated waits do not add up to more than the timeout.
    // Without a positive timeout it is not read.
    if (milliseconds > 0)
        deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        bool retry = false;
        result = dev->take(data, length, retry);
        if (!retry || milliseconds == 0)
            break;
        Clock::time_point wake = dev->nextSlotStart();
        if (milliseconds > 0) {
            // Tested after take, so a report due right at the deadline is still delivered. A 25 ms
            // timeout begun at the start of a slot wakes at 10, 20 and 25 ms and tries once more
            // each time.
            if (Clock::now() >= deadline)
                break;
            wake = std::min(wake, deadline);
        }
        // Other threads can use the library during the wait. The handle has to stay open until
        // this read returns, since take runs on it again after the sleep.
        guard.unlock();
        std::this_thread::sleep_until(wake);
        guard.lock();
    }
    // The sample lies in bytes 2 and 3, so a shorter result has none to show.
    if (result >= 4)
        logLine("%s %zu = %d sample %u", function, length, result, unsigned(data[2]) + 256u * unsigned(data[3]));
    else
        logLine("%s %zu = %d", function, length, result);
    return result;
}

} // namespace

extern "C" {

SIM_EXPORT int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    logLine("hid_init = 0");
    return 0;
}

SIM_EXPORT int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    logLine("hid_exit = 0");
    return 0;
}

// A null result is hidapi's way of saying that no device was found.
SIM_EXPORT struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                            unsigned short product_id)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const bool found = !absent() && matches(vendor_id, product_id);
    logLine("hid_enumerate %04x %04x = %d device%s", vendor_id, product_id, found ? 1 : 0, found ? "" : "s");
    return found ? newDeviceInfo() : nullptr;
}

SIM_EXPORT void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *devs)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    logLine("hid_free_enumeration");
    freeHidDeviceInfo(devs);
}

// Both ids must be exact, and a serial number is compared only when one is given.
SIM_EXPORT HID_API_EXPORT hid_device *HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                            const wchar_t *serial_number)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    char how[64];
    std::snprintf(how, sizeof how, "hid_open %04x %04x", vendor_id, product_id);
    if (vendor_id != SimVendorId || product_id != SimProductId
        || (serial_number && std::wcscmp(serial_number, Serial) != 0)) {
        logLine("%s = null (no such device)", how);
        return nullptr;
    }
    return openSimulated(how);
}

SIM_EXPORT HID_API_EXPORT hid_device *HID_API_CALL hid_open_path(const char *path)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // A string rather than a fixed buffer, since the path comes from the caller and can be of any
    // length.
    const std::string how = std::string("hid_open_path ") + (path ? path : "(null)");
    if (!path || std::strcmp(path, DevicePath) != 0) {
        logLine("%s = null (no such device)", how.c_str());
        return nullptr;
    }
    return openSimulated(how.c_str());
}

// Also ends the life of the record that hid_get_device_info handed out. A null handle is only
// logged.
SIM_EXPORT void HID_API_EXPORT HID_API_CALL hid_close(hid_device *dev)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    logLine("hid_close");
    if (dev)
        freeHidDeviceInfo(dev->info);
    delete dev;
}

// The report is logged and reported as sent in full, but has no influence on the script or the
// reads.
SIM_EXPORT int HID_API_EXPORT HID_API_CALL hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const int result = dev && data ? int(length) : -1;
    logLine("hid_write %zu = %d", length, result);
    logBytes("sent output report", data, data ? length : 0);
    return result;
}

SIM_EXPORT int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *dev, unsigned char *data, size_t length,
                                                            int milliseconds)
{
    return readTimeout("hid_read_timeout", dev, data, length, milliseconds);
}

SIM_EXPORT int HID_API_EXPORT HID_API_CALL hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    // HandleMode leaves the choice between waiting and polling to hid_set_nonblocking;
    // hid_read_timeout ignores that setting.
    return readTimeout("hid_read", dev, data, length, HandleMode);
}

SIM_EXPORT int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device *dev, int nonblock)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (dev)
        dev->nonblocking = nonblock != 0;
    const int result = dev ? 0 : -1;
    logLine("hid_set_nonblocking %d = %d", nonblock, result);
    return result;
}

SIM_EXPORT int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device *dev, const unsigned char *data,
                                                                   size_t length)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const int result = dev && data && length > 0 ? int(length) : -1;
    // The stored report takes on the length sent, so a later hid_get_feature_report can return no
    // more than that.
    if (result > 0)
        dev->feature.assign(data, data + length);
    logLine("hid_send_feature_report %zu = %d", length, result);
    logBytes("sent feature report", data, data ? length : 0);
    return result;
}

SIM_EXPORT int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device *dev, unsigned char *data,
                                                                  size_t length)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    int result = -1;
    if (dev && data && length > 0) {
        // Logged before the answer overwrites it, as the same buffer carries the request in and
        // the reply out.
        logBytes("sent feature request", data, length);
        // The sensor answers with the feature report it was last sent.
        std::vector<unsigned char> reply = dev->feature;
        // The first byte of a feature report is its report ID, so the reply carries the one asked
        // for, whichever was sent last. Working on a copy keeps the stored report unchanged.
        reply[0] = data[0];
        // With 17 bytes stored, a buffer of 64 gets 17 and a buffer of 8 gets 8; the return value
        // tells which.
        const std::size_t n = std::min(length, reply.size());
        std::memcpy(data, reply.data(), n);
        result = int(n);
    }
    logLine("hid_get_feature_report %zu = %d", length, result);
    return result;
}

// Not simulated: it fails for every handle, and the log shows that it was called.
SIM_EXPORT int HID_API_EXPORT HID_API_CALL hid_get_input_report(hid_device *, unsigned char *, size_t length)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    logLine("hid_get_input_report %zu = -1", length);
    return -1;
}

// Like the other string functions it gives 0 on success and -1 without a handle or a buffer; text
// that is too long is cut, not refused.
SIM_EXPORT int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const int result = dev ? copyString(Manufacturer, string, maxlen) : -1;
    logLine("hid_get_manufacturer_string %zu = %d", maxlen, result);
    return result;
}

SIM_EXPORT int HID_API_EXPORT_CALL hid_get_product_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const int result = dev ? copyString(Product, string, maxlen) : -1;
    logLine("hid_get_product_string %zu = %d", maxlen, result);
    return result;
}

SIM_EXPORT int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const int result = dev ? copyString(Serial, string, maxlen) : -1;
    logLine("hid_get_serial_number_string %zu = %d", maxlen, result);
    return result;
}

SIM_EXPORT int HID_API_EXPORT_CALL hid_get_indexed_string(hid_device *dev, int string_index, wchar_t *string,
                                                          size_t maxlen)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The descriptor indices of a usual USB device: 1 manufacturer,
    // 2 product, 3 serial number.
    const wchar_t *const strings[] = {Manufacturer, Product, Serial};
    int result = -1;
    // Index 1 is the first array element. Index 0 and those above 3 keep the -1.
    if (dev && string_index >= 1 && string_index <= 3)
        result = copyString(strings[string_index - 1], string, maxlen);
    logLine("hid_get_indexed_string %d %zu = %d", string_index, maxlen, result);
    return result;
}

SIM_EXPORT struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_get_device_info(hid_device *dev)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    logLine("hid_get_device_info");
    if (!dev)
        return nullptr;
    // Made on first use and then reused, so repeated calls return the same pointer. The caller
    // must not free it, because hid_close does.
    if (!dev->info)
        dev->info = newDeviceInfo();
    return dev->info;
}

SIM_EXPORT HID_API_EXPORT const wchar_t *HID_API_CALL hid_error(hid_device *dev)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    logLine("hid_error");
    // The text is a literal in both cases, so the caller has nothing to free.
    return dev ? dev->error : L"Success";
}

} // extern "C"
