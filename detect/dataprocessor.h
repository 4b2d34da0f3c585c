#pragma once

#include <QObject>

#include "detect/detection.h"
#include "sensor/tickreader.h"

class SensorDevice;
class SettingsKeeper;

// Reads one sample per poll tick and runs it through the motion detector
// with the settings of the moment. What a tick gave goes out as signals:
// the readout values on every tick, and an alert due on motion once the
// alert hold time has passed.
class DataProcessor : public QObject, public MotionDetector, public TickReader
{
    Q_OBJECT

public:
    // Initialises and opens the device; a device that does not open simply
    // yields no samples. The settings record gives the detection settings
    // afresh on every sample; the hold count is the alert dispatch's, which
    // starts it when it raises an alert (inside alertDue), and which every
    // tick advances.
    DataProcessor(SensorDevice *device, const SettingsKeeper &settings, qint32 &holdCount);
    // Closes the device (which stays the caller's to release).
    ~DataProcessor() override;

    // One tick: read, process or show the no-sample value, hold bookkeeping.
    // True when the tick read a sample.
    bool pollDevice() override;
    // Runs one raw sample through the detector; returns the output.
    quint32 processSample(quint32 raw);
    // The device read from now on; null while none is held.
    void setDevice(SensorDevice *device) override;

    quint32 lastSample = 0;
    SensorDevice *device = nullptr;

signals:
    // Every tick: the baseline, the sample (the no-sample value without
    // one) and the detector's output.
    void ticked(uint baseline, uint raw, uint output);
    // Motion while no alert is held off.
    void alertDue();

private:
    const SettingsKeeper &settings;
    qint32 &holdCount;
};
