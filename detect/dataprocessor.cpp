/*
 * Joins a sensor device to the motion detector: pollDevice() reads a sample, runs it with the
 * current settings and signals the result, while processSample() takes a raw value and leaves the
 * device alone. The constructor opens the device and the destructor closes the one held by then;
 * failures are only logged.
 */
#include "dataprocessor.h"

#include "base/logging.h"
#include "detect/tickcode.h"
#include "panel/settingskeeper.h"
#include "sensor/sensordevice.h"

DataProcessor::DataProcessor(SensorDevice *device, const SettingsKeeper &settings, qint32 &holdCount)
    : QObject(nullptr)
    , device(device)
    , settings(settings)
    , holdCount(holdCount)
{
    if (device->initUSB() != 0)
        qCWarning(lcDetect) << "USB init error";
    if (device->openUSB() != 0)
        qCWarning(lcDetect) << "USB open error";
}

DataProcessor::~DataProcessor()
{
    if (device && device->closeUSB() != 0)
        qCWarning(lcDetect) << "USB close error";
}

void DataProcessor::setDevice(SensorDevice *newDevice)
{
    // Swaps the pointer only: the old device is not closed here, nor the new one opened.
    device = newDevice;
}

namespace {

DetectionSettings detectionSettings(const SettingsKeeper &record)
{
    DetectionSettings settings;
    settings.sensitivity = record.kestrinSensitivity;
    settings.trigLevel = record.kestrinTrigLevel;
    settings.holdWindow = record.alertHoldWindow;
    return settings;
}

} // namespace

KESTRIN_TICK_CODE bool DataProcessor::pollDevice()
{
    // A report too short to carry a sample counts as no sample here.
    const bool sampleRead = device->readUSB(lastSample) == SensorDevice::ReadSample;
    // Keeps a failed read from signalling the previous sample again.
    if (!sampleRead)
        lastSample = NoSample;
    const TickResult result = tick(sampleRead ? std::optional<std::uint32_t>(lastSample) : std::nullopt,
                                   detectionSettings(settings), holdCount, [this] { emit alertDue(); });
    emit ticked(baseline, lastSample, result.step.output);
    return sampleRead;
}

quint32 DataProcessor::processSample(quint32 raw)
{
    // Unlike a poll tick, this leaves lastSample as it is and does not emit ticked().
    return detectAndAlert(raw, detectionSettings(settings), holdCount, [this] { emit alertDue(); }).step.output;
}
