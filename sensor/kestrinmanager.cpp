#include "kestrinmanager.h"

#include <QTimer>

#include "base/logging.h"
#include "detect/tickcode.h"
#include "sensor/sensordevice.h"
#include "sensor/tickreader.h"

KestrinManager::KestrinManager(SensorDevice *device, TickReader *processor, std::function<bool()> alertsOn)
    : QWidget(nullptr)
    , device(device)
    , processor(processor)
    , alertsOn(std::move(alertsOn))
{
    clock.start();
    guard = new GuardWatch(this);

    settleTimer = new QTimer(this);
    settleTimer->setSingleShot(true);
    // A coarse timer may end the settle up to 5 % early.
    settleTimer->setTimerType(Qt::PreciseTimer);
    connect(settleTimer, &QTimer::timeout, this, &KestrinManager::settled);
    lookTimer = new QTimer(this);
    connect(lookTimer, &QTimer::timeout, this, &KestrinManager::lookForSensor);
    connect(guard, &GuardWatch::stateChanged, this, &KestrinManager::followGuardState);

    pollTimer = new QTimer(this);
    // Connected by member pointer: a string connection would look up the
    // manager's meta-object on every tick.
    connect(pollTimer, &QTimer::timeout, this, &KestrinManager::pollUSB);
    pollTimer->start(PollIntervalMs);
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
    guard->observe(linkState(), sampleRead, alertsOn(), clock.elapsed());
}

void KestrinManager::releaseDevice()
{
    processor->setDevice(nullptr);
    device->closeUSB();
    delete device;
    device = nullptr;
}

void KestrinManager::openFreshDevice()
{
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

void KestrinManager::CheckAttachDev()
{
    qCDebug(lcSensor) << "CheckAttachDev";
    // Give the arrived device time to settle before it is opened, without
    // holding up the event loop: arrivals in quick succession are one
    // burst, opened once it has been quiet for the settle (or has lasted
    // the longest settle, so endless arrivals still open it).
    const qint64 now = clock.elapsed();
    if (!settleTimer->isActive())
        burstStartMs = now;
    const qint64 left = qMax<qint64>(0, burstStartMs + LongestSettleMs - now);
    settleTimer->start(int(qMin<qint64>(ArrivalSettleMs, left)));
}

void KestrinManager::settled()
{
    openFreshDevice();
    // A device event starts the looks afresh.
    openPauseMs = 0;
    nextOpenAllowedMs = 0;
}

void KestrinManager::followGuardState(GuardState state)
{
    if (GuardWatch::hasSensor(state)) {
        lookTimer->stop();
        openPauseMs = 0;
        nextOpenAllowedMs = 0;
        return;
    }
    // An open sensor that stopped sending may be gone without a removal
    // event: look at once. Without a sensor, the first look waits its turn.
    const int first = state == GuardState::SensorFailing ? 0 : LookIntervalMs;
    lookTimer->start(first);
}

void KestrinManager::lookForSensor()
{
    lookTimer->setInterval(LookIntervalMs);
    // An arrival is settling: its end opens the sensor.
    if (settleTimer->isActive())
        return;
    const bool connected = linkState() == LinkState::Connected;
    const bool listed = connected ? device->stillEnumerated() : SensorDevice::sensorListed();
    const bool listedBefore = listedAtLastLook;
    listedAtLastLook = listed;
    if (connected && !listed) {
        // Open but failing, and no longer listed: unplugged, whether or
        // not a removal event came.
        releaseDevice();
        qCDebug(lcSensor) << "Kestrin Detached";
        return;
    }
    // A sensor that has just appeared gets a look's time to settle, as an
    // arrival does.
    if (!listed || !listedBefore)
        return;
    // Listed, but not open or not sending: open it again, pausing longer
    // each time that does not help, so a sensor that cannot be opened
    // (no permission) is not retried and logged every few seconds.
    const qint64 now = clock.elapsed();
    if (now < nextOpenAllowedMs)
        return;
    openPauseMs = qBound(2 * LookIntervalMs, 2 * openPauseMs, LongestOpenPauseMs);
    nextOpenAllowedMs = now + openPauseMs;
    qCDebug(lcSensor) << "Kestrin listed but not guarding: opening it again";
    openFreshDevice();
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
