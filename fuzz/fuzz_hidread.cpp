// The HID read path: a SensorDevice on the in-process fake hidapi, with a
// device whose strings, feature reply and output reports behave as the
// input says, then any sequence of reads (reports of any length and
// content, nothing waiting, errors).
//
// Input: one byte of device faults, the feature reply, four strings, then
// read steps. Checked: a read reports a sample only for a report of at
// least four bytes, and the sample is bytes 2 and 3 of that report; every
// other read leaves the caller's value alone; an unopened device reads
// nothing; closing leaves no handle open.

#include <algorithm>

#include "fakehidapi.h"
#include "fuzzsupport.h"
#include "sensor/sensordevice.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceDebugLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    fakehid::reset();
    fakehid::Device &device = fakehid::device();
    const std::uint8_t faults = in.u8();
    device.present = (faults & 1) == 0;
    device.openable = (faults & 2) == 0;
    device.failStrings = (faults & 4) != 0;
    device.failFeatureSend = (faults & 8) != 0;
    device.failFeatureGet = (faults & 16) != 0;
    device.failWrite = (faults & 32) != 0;
    // Up to 300 bytes: more than the 256 asked for.
    const std::vector<std::uint8_t> reply = in.bytes(in.u16() % 301);
    device.featureReply.assign(reply.begin(), reply.end());
    device.manufacturer = in.wide(in.u8() % 300);
    device.product = in.wide(in.u8() % 8);
    device.serial = in.wide(in.u8() % 8);
    device.errorText = in.wide(in.u8() % 8);

    std::vector<fakehid::ReadStep> steps;
    while (!in.empty() && steps.size() < 512) {
        fakehid::ReadStep step;
        const std::uint8_t kind = in.u8();
        switch (kind % 4) {
        case 0:
            step.kind = fakehid::ReadStep::Nothing;
            break;
        case 1:
            step.kind = fakehid::ReadStep::Error;
            break;
        default: {
            step.kind = fakehid::ReadStep::Report;
            // Mostly short reports, now and then longer than the buffer.
            const std::size_t length = (kind & 0x80) ? in.u16() % 320 : (kind >> 2) % 8;
            const std::vector<std::uint8_t> bytes = in.bytes(length);
            step.bytes.assign(bytes.begin(), bytes.end());
            break;
        }
        }
        steps.push_back(step);
    }
    for (const fakehid::ReadStep &step : steps)
        fakehid::queueRead(step);

    SensorDevice sensor;
    FUZZ_CHECK(sensor.initUSB() == 0);
    const int opened = sensor.openUSB();
    FUZZ_CHECK(opened == 0 || opened == 1);
    FUZZ_CHECK((opened == 0) == (device.present && device.openable));
    if (opened == 0)
        FUZZ_CHECK(fakehid::openHandles() == 1);

    // The start-up exchange takes the first step as its drain read.
    std::size_t next = opened == 0 && !steps.empty() ? 1 : 0;
    for (int i = 0; i < 600; ++i) {
        constexpr unsigned untouched = 0xDEADBEEFu;
        unsigned value = untouched;
        const int result = sensor.readUSB(value);
        if (opened != 0) {
            FUZZ_CHECK(result == SensorDevice::ReadError);
            FUZZ_CHECK(value == untouched);
            continue;
        }
        fakehid::ReadStep step;  // an empty queue answers "nothing waiting"
        if (next < steps.size())
            step = steps[next++];
        std::size_t delivered = step.kind == fakehid::ReadStep::Report
            ? std::min<std::size_t>(step.bytes.size(), sizeof sensor.reportBuffer) : 0;
        switch (step.kind) {
        case fakehid::ReadStep::Nothing:
            FUZZ_CHECK(result == SensorDevice::ReadNothing);
            break;
        case fakehid::ReadStep::Error:
            FUZZ_CHECK(result == SensorDevice::ReadError);
            break;
        case fakehid::ReadStep::Report:
            if (delivered == 0)
                FUZZ_CHECK(result == SensorDevice::ReadNothing);
            else if (delivered < 4)
                FUZZ_CHECK(result == SensorDevice::ReadShortReport);
            else
                FUZZ_CHECK(result == SensorDevice::ReadSample);
            break;
        }
        if (result == SensorDevice::ReadSample) {
            FUZZ_CHECK(value == unsigned(step.bytes[2]) + 256u * unsigned(step.bytes[3]));
            FUZZ_CHECK(value <= 65535u);
        } else {
            FUZZ_CHECK(value == untouched);
        }
        if (next >= steps.size() && i > 0)
            break;
    }

    FUZZ_CHECK(sensor.closeUSB() == 0);
    FUZZ_CHECK(fakehid::openHandles() == 0);
    // A read after the close finds no device.
    unsigned after = 7;
    FUZZ_CHECK(sensor.readUSB(after) == SensorDevice::ReadError && after == 7);
    return 0;
}
