#include "kestrinmanager.h"

#include <QTimer>

#include "app/logging.h"
#include "app/mainwindow.h"
#include "app/traystatus.h"
#include "detect/dataprocessor.h"
#include "detect/tickcode.h"
#include "panel/settingskeeper.h"
#include "platform/platform.h"
#include "sensor/sensordevice.h"

KestrinManager::KestrinManager(MainWindow *window)
    : QWidget(nullptr)
    , mainWindow(window)
{
    clock.start();
    device = new SensorDevice;
    processor = new DataProcessor(device, mainWindow);

    guard = new GuardWatch(this);
    if (TrayStatus *tray = mainWindow->trayStatus) {
        connect(guard, &GuardWatch::stateChanged, tray,
                [this, tray](GuardState state) { tray->showGuardState(state, sensorDescription()); });
        connect(guard, &GuardWatch::sensorLost, tray, &TrayStatus::tellSensorLost);
        connect(guard, &GuardWatch::sensorBack, tray, &TrayStatus::tellSensorBack);
    }

    pollTimer = new QTimer(this);
    // Connected by member pointer: a string connection would look up the
    // manager's meta-object on every tick.
    connect(pollTimer, &QTimer::timeout, this, &KestrinManager::pollUSB);
    pollTimer->start(PollIntervalMs);

    connect(mainWindow, SIGNAL(setDeviceDetectFlag()), this, SLOT(CheckAttachDev()));
    connect(mainWindow, SIGNAL(setDeviceRemovalFlag()), this, SLOT(CheckDetachDev()));
}

LinkState KestrinManager::linkState() const
{
    if (!device)
        return LinkState::Detached;
    return device->handle ? LinkState::Connected : LinkState::Waiting;
}

QString KestrinManager::sensorDescription() const
{
    if (linkState() != LinkState::Connected)
        return QString();
    QStringList parts;
    if (!device->manufacturerName.isEmpty())
        parts << device->manufacturerName;
    if (!device->productName.isEmpty())
        parts << device->productName;
    if (!device->serialNumber.isEmpty())
        parts << QStringLiteral("serial ") + device->serialNumber;
    return parts.join(QStringLiteral(", "));
}

KESTRIN_TICK_CODE void KestrinManager::pollUSB()
{
    const bool sampleRead = device && processor->pollDevice();
    guard->observe(linkState(), sampleRead, mainWindow->settingsKeeper->alertEnabled, clock.elapsed());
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
        qCWarning(lcSensor) << "KM: USB init error";
        return;
    }
    if (device->openUSB() != 0)
        qCWarning(lcSensor) << "KM: USB open error";
    guard->deviceReplaced(clock.elapsed());
}

void KestrinManager::CheckDetachDev()
{
    qCDebug(lcSensor) << "CheckDetachDev";
    if (!device)
        return;

    unsigned int scratch = 0;
    const int result = device->readUSB(scratch);
    // Any report, even one too short to carry a sample, shows the sensor
    // is still there. So does an open sensor that merely has no report
    // waiting at this instant, as long as it is still enumerated: the
    // removal was another device's. A failed read, or a sensor no longer
    // listed, is gone.
    if (result == SensorDevice::ReadSample || result == SensorDevice::ReadShortReport)
        return;
    if (result == SensorDevice::ReadNothing && device->stillEnumerated())
        return;

    releaseDevice();
    qCDebug(lcSensor) << "Kestrin Detached";
}
