#include "dataprocessor.h"

#include "app/logging.h"
#include "app/mainwindow.h"
#include "panel/settingskeeper.h"
#include "sensor/sensordevice.h"

DataProcessor::DataProcessor(SensorDevice *device, MainWindow *window)
    : QObject(nullptr)
    , device(device)
{
    if (device->initUSB() != 0)
        qCWarning(lcDetect) << "USB init error";
    if (device->openUSB() != 0)
        qCWarning(lcDetect) << "USB open error";
    mainWindow = window;
}

DataProcessor::~DataProcessor()
{
    if (device && device->closeUSB() != 0)
        qCWarning(lcDetect) << "USB close error";
}

void DataProcessor::setDevice(SensorDevice *newDevice)
{
    device = newDevice;
}

bool DataProcessor::pollDevice()
{
    quint32 output;
    // A report too short to carry a sample counts as no sample here.
    const bool sampleRead = device->readUSB(lastSample) == SensorDevice::ReadSample;
    if (!sampleRead) {
        lastSample = NoSample;
        output = NoSample;
    } else {
        output = processSample(lastSample);
    }
    mainWindow->showSensorReadout(baseline, lastSample, output);
    mainWindow->alertHoldCount = advanceHoldCount(mainWindow->alertHoldCount,
                                                  mainWindow->settingsKeeper->alertHoldWindow);
    return sampleRead;
}

quint32 DataProcessor::processSample(quint32 raw)
{
    const SettingsKeeper *settings = mainWindow->settingsKeeper;
    const DetectionStep step = detect(raw, settings->kestrinSensitivity, settings->kestrinTrigLevel);
    if (alertDue(step, mainWindow->alertHoldCount))
        mainWindow->raiseAlert(false);
    return step.output;
}
