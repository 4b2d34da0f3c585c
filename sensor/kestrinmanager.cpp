#include "kestrinmanager.h"

#include <QTimer>

#include "app/logging.h"
#include "app/mainwindow.h"
#include "detect/dataprocessor.h"
#include "platform/platform.h"
#include "sensor/sensordevice.h"

KestrinManager::KestrinManager(MainWindow *window)
    : QWidget(nullptr)
    , mainWindow(window)
{
    device = new SensorDevice;
    processor = new DataProcessor(device, mainWindow);

    pollTimer = new QTimer(this);
    connect(pollTimer, SIGNAL(timeout()), this, SLOT(pollUSB()));
    pollTimer->start(PollIntervalMs);

    connect(mainWindow, SIGNAL(setDeviceDetectFlag()), this, SLOT(CheckAttachDev()));
    connect(mainWindow, SIGNAL(setDeviceRemovalFlag()), this, SLOT(CheckDetachDev()));
}

void KestrinManager::pollUSB()
{
    if (device)
        processor->pollDevice();
}

void KestrinManager::releaseDevice()
{
    processor->setDevice(nullptr);
    device->closeUSB();
    delete device;
    device = nullptr;
}

void KestrinManager::CheckAttachDev()
{
    qCDebug(lcSensor) << "CheckAttachDev";
    // Give the arrived device time to settle before it is opened.
    currentPlatform().blockingWait(ArrivalSettleMs);

    // The held device goes first, so its handle does not outlive it.
    if (device)
        releaseDevice();
    device = new SensorDevice;
    processor->setDevice(device);

    if (device->initUSB() != 0) {
        qCDebug(lcSensor) << "KM: USB init error";
        return;
    }
    if (device->openUSB() != 0)
        qCDebug(lcSensor) << "KM: USB open error";
}

void KestrinManager::CheckDetachDev()
{
    qCDebug(lcSensor) << "CheckDetachDev";
    if (!device)
        return;

    unsigned int scratch = 0;
    const int result = device->readUSB(scratch);
    // Any report, even one too short to carry a sample, shows the sensor
    // is still there.
    if (result == SensorDevice::ReadSample || result == SensorDevice::ReadShortReport)
        return;

    releaseDevice();
    qCDebug(lcSensor) << "Kestrin Detached";
}
