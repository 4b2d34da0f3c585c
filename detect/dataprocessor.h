#pragma once

#include <QObject>

#include "detect/detection.h"

class MainWindow;
class SensorDevice;

// Reads one sample per poll tick, runs it through the motion detector with
// the settings of the moment, shows the readouts and raises an alert on
// motion once the alert hold time has passed.
class DataProcessor : public QObject, public MotionDetector
{
    Q_OBJECT

public:
    // Initialises and opens the device; a device that does not open simply
    // yields no samples.
    DataProcessor(SensorDevice *device, MainWindow *window);
    // Closes the device (which stays the caller's to release).
    ~DataProcessor() override;

    // One tick: read, process or show the no-sample value, hold bookkeeping.
    // True when the tick read a sample.
    bool pollDevice();
    // Runs one raw sample through the detector; returns the output.
    quint32 processSample(quint32 raw);
    // The device read from now on; null while none is held.
    void setDevice(SensorDevice *device);

    quint32 lastSample = 0;
    SensorDevice *device = nullptr;
    MainWindow *mainWindow = nullptr;
};
