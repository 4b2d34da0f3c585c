#include <QtTest>

#include <QLCDNumber>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/sensorlink.h"
#include "support/quickexit.h"
#include "alerts/alerthistory.h"
#include "app/traystatus.h"
#include "detect/dataprocessor.h"
#include "detect/detecttesting.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "sensor/kestrinmanager.h"
#include "sensor/sensordevice.h"
#include "support/fakehidapi.h"
#include "support/windowinside.h"

namespace {

// The lines of the link's life, out of everything the sensor code logs.
const QStringList linkLines = {
    "CheckAttachDev", "CheckDetachDev", "Kestrin Detached", "KM: USB init error",
    "KM: USB open error", "USB init error", "USB open error",
};

class Fixture
{
public:
    explicit Fixture(bool sensorPresent)
    {
        fakehid::reset();
        fakehid::device().present = sensorPresent;
        // No alert of an earlier test shows in the tray's tool tip.
        QFile::remove(AlertHistory::defaultFilePath());
        window = makeQuietWindow();
        const SensorLink link = makeSensorLink(window.get());
        manager.reset(link.manager);
        processor = link.processor;
        // The tests give the ticks themselves.
        QVERIFY(manager->pollTimer->isActive());
        manager->pollTimer->stop();
    }

    ~Fixture()
    {
        // The manager leaves its processor and device alive, as the
        // program never destroys it; the fixture releases them.
        std::unique_ptr<DataProcessor> owned(processor);
        std::unique_ptr<SensorDevice> device(manager->device);
        manager.reset();
        owned.reset();
    }

    MainWindow &w() { return *window; }
    KestrinManager &m() { return *manager; }
    DataProcessor &p() { return *processor; }

    void tick() { QVERIFY(QMetaObject::invokeMethod(manager.get(), "pollUSB")); }
    void tickWith(unsigned sample)
    {
        fakehid::queueSample(sample);
        tick();
    }
    void arrival() { emit w().setDeviceDetectFlag(); }
    void removal() { emit w().setDeviceRemovalFlag(); }
    // The settle after an arrival ends now rather than in 3 s.
    void settle()
    {
        QVERIFY(m().settleTimer->isActive());
        m().settleTimer->stop();
        QVERIFY(QMetaObject::invokeMethod(m().settleTimer, "timeout"));
    }
    // One look for the sensor, as its timer gives them while none guards.
    void look()
    {
        QVERIFY(m().lookTimer->isActive());
        QVERIFY(QMetaObject::invokeMethod(m().lookTimer, "timeout"));
    }
    // The sensor itself goes (no longer enumerated) or comes.
    void unplug()
    {
        fakehid::device().present = false;
        removal();
    }
    void plugIn()
    {
        fakehid::device().present = true;
        arrival();
        settle();
    }

    uint raw() { return shownValue(w(), inside(w()).ui->USBoutraw); }
    uint output() { return shownValue(w(), inside(w()).ui->FilterOut); }

    // Connected: a device held and open, and the processor reads it.
    bool connected()
    {
        return m().device && m().device->handle && p().device == m().device;
    }
    bool waiting() { return m().device && !m().device->handle && p().device == m().device; }
    bool detached() { return !m().device && !p().device; }

    // Also empties the record, so a call whose result is ignored discards what was logged so far.
    QStringList takeLines() { return lines.take(); }

    // Declared before the window and the manager, so it is destroyed after them.
    FakePlatform platform;

private:
    LineRecorder lines{[](const char *, const QString &line) { return linkLines.contains(line); }};
    DataProcessor *processor = nullptr;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<KestrinManager> manager;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<unsigned char>)

class KestrinManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void startWithSensor();
    void startWithoutSensor();
    void pollClock();
    void attachFromWaiting();
    void attachOfAnotherDevice();
    void attachReplacesTheHeldDevice();
    void detachWhenGone_data();
    void detachWhenGone();
    void removalOfAnotherDevice_data();
    void removalOfAnotherDevice();
    void removalWhileAReportWaits_data();
    void removalWhileAReportWaits();
    void removalWhileDetached();
    void detachedFreezesDisplaysAndHoldCount();
    void reattachContinuesTheDetector();
    void reattachKeepsTheDetectorArmed();
    void trayFollowsTheGuard();
    void arrivalsSettleAsOneBurst();
    void flappingSensorNeverHoldsUpTheLoop();
    void lookFindsTheSensorWithoutEvents_data();
    void lookFindsTheSensorWithoutEvents();
    void lookDetachesAFailingSensorNoLongerListed();
    void lookPausesOnASensorThatWillNotOpen();
    void guardRecoversWithoutDeviceEvents();
};

void KestrinManagerTest::startWithSensor()
{
    Fixture f(true);
    QVERIFY(f.connected());
    // A start that finds its sensor logs none of the link lines.
    QCOMPARE(f.takeLines(), QStringList());
    QCOMPARE(fakehid::openHandles(), 1);
    f.tickWith(600);
    QCOMPARE(f.raw(), 600u);
    QCOMPARE(f.output(), 516u);
}

void KestrinManagerTest::startWithoutSensor()
{
    Fixture f(false);
    QVERIFY(f.waiting());
    QCOMPARE(f.takeLines(), QStringList{"USB open error"});
    for (int i = 0; i < 3; ++i) {
        f.tick();
        // With no sample to show, both displays read 9999.
        QCOMPARE(f.raw(), 9999u);
        QCOMPARE(f.output(), 9999u);
    }
    // The three-second settle belongs to an arrival; neither the start nor the ticks wait.
    QVERIFY(f.platform.waits.empty());
}

void KestrinManagerTest::pollClock()
{
    Fixture f(true);
    QCOMPARE(f.m().pollTimer->interval(), 10);
    QVERIFY(!f.m().pollTimer->isSingleShot());
    QCOMPARE(f.m().pollTimer->parent(), &f.m());

    // Running, the clock reads the sensor by itself.
    fakehid::queueSample(600);
    f.m().pollTimer->start();
    QTRY_COMPARE_WITH_TIMEOUT(f.p().samplePosition, 1u, 10000);
    QVERIFY(!f.m().isVisible());
}

void KestrinManagerTest::attachFromWaiting()
{
    Fixture f(false);
    f.takeLines();
    fakehid::device().present = true;
    f.arrival();
    QCOMPARE(f.takeLines(), QStringList{"CheckAttachDev"});
    // The settle is a timer: nothing blocks, nothing is opened yet.
    QVERIFY(f.platform.waits.empty());
    QVERIFY(f.waiting());
    QCOMPARE(f.m().settleTimer->interval(), 3000);
    QVERIFY(f.m().settleTimer->isSingleShot());
    QCOMPARE(f.m().settleTimer->timerType(), Qt::PreciseTimer);
    f.settle();
    QVERIFY(f.connected());
    QCOMPARE(fakehid::openHandles(), 1);
    f.tickWith(600);
    QCOMPARE(f.raw(), 600u);
}

void KestrinManagerTest::attachOfAnotherDevice()
{
    Fixture f(true);
    fakehid::device().present = false;  // the sensor went; something else arrived
    f.removal();
    QVERIFY(f.detached());
    f.takeLines();

    f.arrival();
    f.settle();
    QCOMPARE(f.takeLines(), (QStringList{"CheckAttachDev", "KM: USB open error"}));
    QVERIFY(f.platform.waits.empty());
    QVERIFY(f.waiting());
    f.tick();
    QCOMPARE(f.raw(), 9999u);
    QCOMPARE(f.output(), 9999u);
}

void KestrinManagerTest::attachReplacesTheHeldDevice()
{
    Fixture f(true);
    SensorDevice *held = f.m().device;
    QVERIFY(held);
    fakehid::clearCalls();

    f.arrival();
    f.settle();
    QVERIFY(f.connected());
    QCOMPARE(fakehid::openHandles(), 1);
    // The held handle is closed before the new one is opened.
    std::vector<std::string> order;
    for (const fakehid::Call &call : fakehid::calls()) {
        if (call.function == "hid_close" || call.function == "hid_open")
            order.push_back(call.function);
    }
    QCOMPARE(order, (std::vector<std::string>{"hid_close", "hid_open"}));

    // From Waiting too: the unopened device is released without a close.
    fakehid::device().present = false;
    f.arrival();
    f.settle();
    QVERIFY(f.waiting());
    QCOMPARE(fakehid::openHandles(), 0);
    f.plugIn();
    QVERIFY(f.connected());
    QCOMPARE(fakehid::openHandles(), 1);
    QVERIFY(f.platform.waits.empty());
}

void KestrinManagerTest::detachWhenGone_data()
{
    QTest::addColumn<bool>("sensorAtStart");
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<bool>("unplugged");
    QTest::newRow("connected, nothing waiting, no longer enumerated") << true << false << true;
    // A read error is enough to detach, even while the sensor is still listed.
    QTest::newRow("connected, read error, still enumerated") << true << true << false;
    // An unopened device is dropped on any removal, with neither a read error nor an unplugging
    // set up.
    QTest::newRow("waiting") << false << false << false;
}

void KestrinManagerTest::detachWhenGone()
{
    QFETCH(bool, sensorAtStart);
    QFETCH(bool, readFails);
    QFETCH(bool, unplugged);
    Fixture f(sensorAtStart);
    f.takeLines();
    if (readFails)
        fakehid::queueError();
    if (unplugged)
        fakehid::device().present = false;

    f.removal();
    QCOMPARE(f.takeLines(), (QStringList{"CheckDetachDev", "Kestrin Detached"}));
    QVERIFY(f.detached());
    QCOMPARE(fakehid::openHandles(), 0);
    // Closed exactly once; the waiting row has no handle to close.
    if (sensorAtStart)
        QCOMPARE(fakehid::callsTo("hid_close").size(), std::size_t(1));
}

// A removal while no report happens to wait: the link stays as long as the
// opened sensor is still listed at its path, whatever else went.
void KestrinManagerTest::removalOfAnotherDevice_data()
{
    QTest::addColumn<QString>("enumerated");
    QTest::addColumn<bool>("staysConnected");
    // The path of the sensor opened at the start, so the listing still matches the open device.
    QTest::newRow("the sensor is still listed") << "/dev/hidraw0" << true;
    QTest::newRow("only another Kestrin is listed") << "/dev/hidraw7" << false;
}

void KestrinManagerTest::removalOfAnotherDevice()
{
    QFETCH(QString, enumerated);
    QFETCH(bool, staysConnected);
    Fixture f(true);
    f.tickWith(600);
    f.takeLines();
    // Changed after the open: the handle stays as it was and only what is listed differs.
    fakehid::device().path = enumerated.toStdString();
    fakehid::clearCalls();

    // Twenty removals in a row must not wear the link down. In the other row the first removal
    // already detaches.
    for (int i = 0; i < (staysConnected ? 20 : 1); ++i)
        f.removal();
    QCOMPARE(f.connected(), staysConnected);
    // No close is expected exactly when the link is to stay, hence one flag for both checks.
    QCOMPARE(fakehid::callsTo("hid_close").empty(), staysConnected);
    if (staysConnected) {
        QStringList expected;
        for (int i = 0; i < 20; ++i)
            expected << "CheckDetachDev";
        QCOMPARE(f.takeLines(), expected);
        f.tickWith(700);
        QCOMPARE(f.raw(), 700u);
    } else {
        QCOMPARE(f.takeLines(), (QStringList{"CheckDetachDev", "Kestrin Detached"}));
    }
}

void KestrinManagerTest::removalWhileAReportWaits_data()
{
    QTest::addColumn<std::vector<unsigned char>>("report");
    // Bytes 2 and 3 are 0x02BC with the low byte first, which is 700.
    QTest::newRow("a sample") << std::vector<unsigned char>{0, 0, 0xBC, 0x02, 0};
    QTest::newRow("a report too short for a sample") << std::vector<unsigned char>{0, 0};
}

void KestrinManagerTest::removalWhileAReportWaits()
{
    QFETCH(std::vector<unsigned char>, report);
    Fixture f(true);
    f.tickWith(600);
    f.takeLines();
    const std::size_t samples = f.p().samplePosition;

    fakehid::queueReport(report);
    f.removal();
    QCOMPARE(f.takeLines(), QStringList{"CheckDetachDev"});
    QVERIFY(f.connected());
    // The report was read and dropped unprocessed.
    QCOMPARE(std::size_t(f.p().samplePosition), samples);
    f.tick();
    QCOMPARE(f.raw(), 9999u);
}

void KestrinManagerTest::removalWhileDetached()
{
    Fixture f(true);
    f.unplug();
    QVERIFY(f.detached());
    f.takeLines();
    fakehid::clearCalls();

    f.removal();
    // The removal is logged, but with no device held there is no second "Kestrin Detached" line
    // and no HID call.
    QCOMPARE(f.takeLines(), QStringList{"CheckDetachDev"});
    QVERIFY(f.detached());
    QVERIFY(fakehid::calls().empty());
}

void KestrinManagerTest::detachedFreezesDisplaysAndHoldCount()
{
    Fixture f(true);
    f.tickWith(600);
    inside(f.w()).alertHoldCount = 5;
    f.unplug();
    QVERIFY(f.detached());
    fakehid::clearCalls();

    for (int i = 0; i < 10; ++i)
        f.tickWith(800);
    QCOMPARE(f.raw(), 600u);
    QCOMPARE(f.output(), 516u);
    QCOMPARE(inside(f.w()).alertHoldCount, 5);
    QVERIFY(fakehid::callsTo("hid_read").empty());
}

void KestrinManagerTest::reattachContinuesTheDetector()
{
    Fixture f(true);
    for (int i = 0; i < 3; ++i)
        f.tickWith(600);
    QCOMPARE(f.output(), 522u);
    f.unplug();
    QVERIFY(f.detached());
    f.plugIn();
    QVERIFY(f.connected());
    // The filter goes on from where it was (549, then 555).
    f.tickWith(600);
    QCOMPARE(f.p().samplePosition, 4u);
    QCOMPARE(f.output(), 524u);
}

// The warm-up comes once in a run: a sensor plugged in again raises an
// alert on its first sample of motion.
void KestrinManagerTest::reattachKeepsTheDetectorArmed()
{
    Fixture f(true);
    inside(f.w()).settingsKeeper->kestrinSensitivity = 100;
    inside(f.w()).settingsKeeper->kestrinTrigLevel = 1;
    for (std::uint32_t i = 0; i < WarmUpSamples; ++i)
        f.tickWith(511);
    QCOMPARE(inside(f.w()).alertHoldCount, 0);
    f.unplug();
    QVERIFY(f.detached());
    f.plugIn();
    QVERIFY(f.connected());
    f.tickWith(65535);
    QCOMPARE(inside(f.w()).alertHoldCount, 2);
}

// Absent, plugged in, alerts off, unplugged: the tray's tool tip and icon
// follow at the next tick, and the sensor's coming and going are told once.
void KestrinManagerTest::trayFollowsTheGuard()
{
    Fixture f(false);
    QSignalSpy lost(f.m().guard, &GuardWatch::sensorLost);
    QSignalSpy back(f.m().guard, &GuardWatch::sensorBack);
    const auto shows = [&f](GuardState state, const QString &line) {
        return inside(f.w()).trayIcon->toolTip() == "Talvo Kestrin Control\n" + line
            && inside(f.w()).trayIcon->icon().cacheKey() == TrayStatus::iconFor(state).cacheKey();
    };
    QCOMPARE(inside(f.w()).trayIcon->toolTip(), QString("Talvo Kestrin Control"));
    f.tick();
    QVERIFY(shows(GuardState::NoSensor, "No sensor"));

    f.plugIn();
    f.tickWith(600);
    QVERIFY(shows(GuardState::Guarding, "Guarding: Talvo, Kestrin, serial 0001"));
    inside(f.w()).settingsKeeper->alertEnabled = false;
    f.tickWith(600);
    QVERIFY(shows(GuardState::AlertsOff, "Alerts off: Talvo, Kestrin, serial 0001"));
    inside(f.w()).settingsKeeper->alertEnabled = true;
    for (int i = 0; i < 5; ++i)
        f.tickWith(600);
    QVERIFY(shows(GuardState::Guarding, "Guarding: Talvo, Kestrin, serial 0001"));

    f.unplug();
    for (int i = 0; i < 5; ++i)
        f.tick();
    QVERIFY(shows(GuardState::NoSensor, "No sensor"));
    QCOMPARE(back.count(), 1);
    QCOMPARE(lost.count(), 1);
}

// Arrivals in quick succession are one burst: each starts the settle
// again, the held sensor keeps being read meanwhile, and the sensor is
// opened once, when the settle ends.
void KestrinManagerTest::arrivalsSettleAsOneBurst()
{
    Fixture f(true);
    SensorDevice *held = f.m().device;
    fakehid::clearCalls();
    for (int i = 0; i < 5; ++i) {
        f.arrival();
        QVERIFY(f.m().settleTimer->isActive());
        QVERIFY(f.m().settleTimer->remainingTime() > 2000);
        f.tickWith(600 + i);
        QCOMPARE(f.raw(), 600u + i);
    }
    QCOMPARE(f.m().device, held);
    QVERIFY(fakehid::callsTo("hid_open").empty());
    f.settle();
    QCOMPARE(fakehid::callsTo("hid_open").size(), std::size_t(1));
    QVERIFY(f.connected());
    QVERIFY(f.platform.waits.empty());
}

// The sensor flaps: 100 unplugs and replugs, 30 ms apart, with the poll
// clock running and waits that block as a desktop's would. The event loop
// keeps turning (a watchdog records its longest pause), and the guard is
// back within 5 s of the last replug.
void KestrinManagerTest::flappingSensorNeverHoldsUpTheLoop()
{
    Fixture f(true);
    f.platform.waitsBlock = true;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = 0;
    qint64 longestPause = 0;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestPause = std::max(longestPause, now - lastTurn);
        lastTurn = now;
    });
    watchdog.start(5);
    f.m().pollTimer->start();

    int toggles = 0;
    qint64 lastToggle = 0;
    QTimer flapper;
    QObject::connect(&flapper, &QTimer::timeout, [&] {
        fakehid::device().present = !fakehid::device().present;
        if (fakehid::device().present)
            f.arrival();
        else
            f.removal();
        lastToggle = clock.elapsed();
        if (++toggles == 100) {
            flapper.stop();
            // Steadily back: it reports every tick from now on.
            for (int i = 0; i < 2000; ++i)
                fakehid::queueSample(600);
        }
    });
    flapper.start(30);

    QTRY_VERIFY_WITH_TIMEOUT(toggles == 100 && f.m().guard->state() == GuardState::Guarding
                                 && f.p().samplePosition > 0,
                             30000);
    const qint64 back = clock.elapsed() - lastToggle;
    std::printf("100 toggles in %lld ms; guarding %lld ms after the last; longest event-loop pause %lld ms\n",
                static_cast<long long>(lastToggle), static_cast<long long>(back),
                static_cast<long long>(longestPause));
    QVERIFY(f.platform.waits.empty());
    QVERIFY2(back <= 5000, qPrintable(QString::number(back)));
    // Far below the 3 s an arrival once held everything up.
    QVERIFY2(longestPause < 1000, qPrintable(QString::number(longestPause)));
    QCOMPARE(fakehid::openHandles(), 1);
}

// While no sensor guards, the link looks for it by itself: a sensor that
// is listed at two looks in a row is opened, with no device event at all.
void KestrinManagerTest::lookFindsTheSensorWithoutEvents_data()
{
    QTest::addColumn<bool>("sensorAtStart");
    QTest::newRow("waiting since the start") << false;
    QTest::newRow("detached after an unplug") << true;
}

void KestrinManagerTest::lookFindsTheSensorWithoutEvents()
{
    QFETCH(bool, sensorAtStart);
    Fixture f(sensorAtStart);
    f.tick();
    if (sensorAtStart) {
        QVERIFY(!f.m().lookTimer->isActive());
        f.unplug();
        QVERIFY(f.detached());
        f.tick();
    }
    QCOMPARE(f.m().guard->state(), GuardState::NoSensor);
    QCOMPARE(f.m().lookTimer->interval(), 2000);
    f.look();
    QVERIFY(!f.connected());
    fakehid::device().present = true;
    fakehid::clearCalls();
    f.look();   // listed now: given a look's time to settle
    QVERIFY(!f.connected());
    QVERIFY(fakehid::callsTo("hid_open").empty());
    f.look();
    QVERIFY(f.connected());
    f.tickWith(600);
    QCOMPARE(f.m().guard->state(), GuardState::Guarding);
    QVERIFY(!f.m().lookTimer->isActive());
}

// An open sensor that fails and is no longer listed (unplugged without a
// removal event) is let go at the look that failing starts.
void KestrinManagerTest::lookDetachesAFailingSensorNoLongerListed()
{
    Fixture f(true);
    f.tickWith(600);
    QCOMPARE(f.m().guard->state(), GuardState::Guarding);
    fakehid::device().present = false;
    // A second without a sample, told as a state change.
    emit f.m().guard->stateChanged(GuardState::SensorFailing);
    QCOMPARE(f.m().lookTimer->interval(), 0);
    f.takeLines();
    f.look();
    QVERIFY(f.detached());
    QCOMPARE(fakehid::openHandles(), 0);
    QCOMPARE(f.takeLines(), QStringList{"Kestrin Detached"});
    f.tick();
    QCOMPARE(f.m().guard->state(), GuardState::NoSensor);
}

// A listed sensor that cannot be opened (no permission) is tried again at
// growing pauses, not at every look.
void KestrinManagerTest::lookPausesOnASensorThatWillNotOpen()
{
    Fixture f(false);
    f.tick();
    fakehid::device().present = true;
    fakehid::device().openable = false;
    fakehid::clearCalls();
    for (int i = 0; i < 20; ++i)
        f.look();
    QCOMPARE(fakehid::callsTo("hid_open").size(), std::size_t(1));
    QVERIFY(f.waiting());
    // An arrival starts afresh.
    fakehid::device().openable = true;
    f.arrival();
    f.settle();
    QVERIFY(f.connected());
}

// The timers alone bring the guard back: the sensor appears with no event.
void KestrinManagerTest::guardRecoversWithoutDeviceEvents()
{
    Fixture f(false);
    f.m().pollTimer->start();
    QTRY_COMPARE_WITH_TIMEOUT(f.m().guard->state(), GuardState::NoSensor, 10000);
    for (int i = 0; i < 3000; ++i)
        fakehid::queueSample(600);
    fakehid::device().present = true;
    QTRY_COMPARE_WITH_TIMEOUT(f.m().guard->state(), GuardState::Guarding, 20000);
    QVERIFY(f.connected());
}

KESTRIN_TEST_MAIN_QUICK_EXIT(KestrinManagerTest)
#include "tst_kestrinmanager.moc"
