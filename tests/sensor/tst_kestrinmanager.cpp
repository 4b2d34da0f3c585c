/*
 * Drives a KestrinManager through starts, arrivals, removals and poll ticks against a fake HID
 * layer, and checks the device it holds, its log lines and the window's displays. Fixture builds
 * window and manager and stops the poll timer, so outside pollClock a sample is read only when a
 * test asks. Tests set the fake sensor's condition first and then emit the window's signal,
 * because the manager examines the sensor while handling it. Log lines and HID calls pile up until
 * taken or cleared, so tests drop those of the set-up before the step they judge.
 */
#include <QtTest>

#include <QLCDNumber>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "support/quickexit.h"
#include "app/traystatus.h"
#include "detect/dataprocessor.h"
#include "detect/detecttesting.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "sensor/kestrinmanager.h"
#include "sensor/sensordevice.h"
#include "support/fakehidapi.h"

namespace {

// The lines of the link's life, out of everything the sensor code logs.
const QStringList linkLines = {
    "CheckAttachDev", "CheckDetachDev", "Kestrin Detached", "KM: USB init error",
    "KM: USB open error", "USB init error", "USB open error",
};

// Owns the fake platform, the window and the manager for one test. The three link conditions
// differ by the manager's device: open when connected, present but unopened when waiting, null
// when detached.
class Fixture
{
public:
    explicit Fixture(bool sensorPresent)
    {
        // The fake sensor must be in place before the manager is built, since its constructor
        // already tries to open the device.
        fakehid::reset();
        fakehid::device().present = sensorPresent;
        disarmDetector();
        window = makeQuietWindow();
        manager = std::make_unique<KestrinManager>(window.get());
        // The tests give the ticks themselves.
        QVERIFY(manager->pollTimer->isActive());
        manager->pollTimer->stop();
    }

    ~Fixture()
    {
        // The manager leaves its processor and device alive, as the
        // program never destroys it; the fixture releases them.
        std::unique_ptr<DataProcessor> processor(manager->processor);
        // Both pointers are taken while the manager still exists. The order is manager, then
        // processor, then device at the end of the scope, so the processor never outlives the
        // device it points to. After a detach the device is null and nothing is deleted.
        std::unique_ptr<SensorDevice> device(manager->device);
        manager.reset();
        processor.reset();
    }

    MainWindow &w() { return *window; }
    KestrinManager &m() { return *manager; }

    // Called by name through the meta-object. The result is false if no such slot can be invoked,
    // so a renamed slot fails the test instead of passing unnoticed.
    void tick() { QVERIFY(QMetaObject::invokeMethod(manager.get(), "pollUSB")); }
    void tickWith(unsigned sample)
    {
        // One queued sample for one tick, so the number of calls is the number of samples offered.
        fakehid::queueSample(sample);
        tick();
    }
    void arrival() { emit w().setDeviceDetectFlag(); }
    void removal() { emit w().setDeviceRemovalFlag(); }
    // The sensor itself goes (no longer enumerated) or comes.
    void unplug()
    {
        // Cleared before the signal, as the removal handler checks at once whether the sensor is
        // still listed.
        fakehid::device().present = false;
        removal();
    }
    void plugIn()
    {
        fakehid::device().present = true;
        arrival();
    }

    uint raw() { return shownValue(w(), w().ui->USBoutraw); }
    uint output() { return shownValue(w(), w().ui->FilterOut); }

    // Connected: a device held and open, and the processor reads it.
    bool connected()
    {
        // The processor has its own pointer to the device, so it is compared too: after a
        // replacement it must not be left with the old one.
        return m().device && m().device->handle && m().processor->device == m().device;
    }
    bool waiting() { return m().device && !m().device->handle && m().processor->device == m().device; }
    bool detached() { return !m().device && !m().processor->device; }

    // Also empties the record, so a call whose result is ignored discards what was logged so far.
    QStringList takeLines() { return lines.take(); }

    // Declared before the window and the manager, so it is destroyed after them.
    FakePlatform platform;

private:
    // In place before the constructor's body runs, so what the manager logs while being built is
    // recorded as well.
    LineRecorder lines{[](const char *, const QString &line) { return linkLines.contains(line); }};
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
    void trayFollowsTheGuard();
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
    // Just one sample is queued, so the count stays at 1 however many more ticks pass before the
    // check.
    QTRY_COMPARE_WITH_TIMEOUT(f.m().processor->samplePosition, 1u, 10000);
    QVERIFY(!f.m().isVisible());
}

void KestrinManagerTest::attachFromWaiting()
{
    Fixture f(false);
    f.takeLines();
    fakehid::device().present = true;
    f.arrival();
    QCOMPARE(f.takeLines(), QStringList{"CheckAttachDev"});
    // The settle time in milliseconds, as recorded by the fake platform.
    QCOMPARE(f.platform.waits, std::vector<unsigned>{3000});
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
    QCOMPARE(f.takeLines(), (QStringList{"CheckAttachDev", "KM: USB open error"}));
    QCOMPARE(f.platform.waits, std::vector<unsigned>{3000});
    // A failed open after an arrival ends in waiting, not in detached: there is a device object
    // again, but without a handle.
    QVERIFY(f.waiting());
    f.tick();
    // Waiting shows 9999, unlike detached, where the last values stay on display.
    QCOMPARE(f.raw(), 9999u);
    QCOMPARE(f.output(), 9999u);
}

void KestrinManagerTest::attachReplacesTheHeldDevice()
{
    Fixture f(true);
    SensorDevice *held = f.m().device;
    QVERIFY(held);
    // Drops the open made at the start, so that the order below holds the arrival's calls alone.
    fakehid::clearCalls();

    f.arrival();
    QVERIFY(f.connected());
    QCOMPARE(fakehid::openHandles(), 1);
    // The held handle is closed before the new one is opened.
    std::vector<std::string> order;
    // Only opening and closing matter for the order; other HID calls are passed over.
    for (const fakehid::Call &call : fakehid::calls()) {
        if (call.function == "hid_close" || call.function == "hid_open")
            order.push_back(call.function);
    }
    QCOMPARE(order, (std::vector<std::string>{"hid_close", "hid_open"}));

    // From Waiting too: the unopened device is released without a close.
    fakehid::device().present = false;
    // The sensor is gone but no removal was signalled. The arrival still closes the held handle,
    // and the new open fails.
    f.arrival();
    QVERIFY(f.waiting());
    QCOMPARE(fakehid::openHandles(), 0);
    fakehid::device().present = true;
    f.arrival();
    QVERIFY(f.connected());
    QCOMPARE(fakehid::openHandles(), 1);
    // One settle for each of the three arrivals, whether or not the open succeeded.
    QCOMPARE(f.platform.waits, (std::vector<unsigned>{3000, 3000, 3000}));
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
    // Copied before the removal, so a report that was processed after all would show as a higher
    // count.
    const std::size_t samples = f.m().processor->samplePosition;

    fakehid::queueReport(report);
    f.removal();
    QCOMPARE(f.takeLines(), QStringList{"CheckDetachDev"});
    QVERIFY(f.connected());
    // The report was read and dropped unprocessed.
    QCOMPARE(std::size_t(f.m().processor->samplePosition), samples);
    f.tick();
    // The queued report is used up, so this tick finds nothing and shows 9999, not 700.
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
    f.w().alertHoldCount = 5;
    f.unplug();
    QVERIFY(f.detached());
    fakehid::clearCalls();

    // Ten samples are offered and none is read: a tick without a device leaves the displays and
    // the hold count alone.
    for (int i = 0; i < 10; ++i)
        f.tickWith(800);
    QCOMPARE(f.raw(), 600u);
    QCOMPARE(f.output(), 516u);
    QCOMPARE(f.w().alertHoldCount, 5);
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
    // The count runs on from 3, as the same processor is given the new device.
    QCOMPARE(f.m().processor->samplePosition, 4u);
    // A detector starting anew would show 516 for its first sample of 600, as in startWithSensor.
    QCOMPARE(f.output(), 524u);
}

// Absent, plugged in, alerts off, unplugged: the tray's tool tip and icon
// follow at the next tick, and the sensor's coming and going are told once.
void KestrinManagerTest::trayFollowsTheGuard()
{
    Fixture f(false);
    QSignalSpy lost(f.m().guard, &GuardWatch::sensorLost);
    QSignalSpy back(f.m().guard, &GuardWatch::sensorBack);
    // Tool tip and icon must both match, so a state shown by only one of them fails.
    const auto shows = [&f](GuardState state, const QString &line) {
        return f.w().trayIcon->toolTip() == "Talvo Kestrin Control\n" + line
            && f.w().trayIcon->icon().cacheKey() == TrayStatus::iconFor(state).cacheKey();
    };
    // Before the first tick no state has been observed, so the title stands alone.
    QCOMPARE(f.w().trayIcon->toolTip(), QString("Talvo Kestrin Control"));
    f.tick();
    QVERIFY(shows(GuardState::NoSensor, "No sensor"));

    f.plugIn();
    f.tickWith(600);
    QVERIFY(shows(GuardState::Guarding, "Guarding: Talvo, Kestrin, serial 0001"));
    // Changes only the setting; the tray learns of it from the tick that follows.
    f.w().settingsKeeper->alertEnabled = false;
    f.tickWith(600);
    QVERIFY(shows(GuardState::AlertsOff, "Alerts off: Talvo, Kestrin, serial 0001"));
    f.w().settingsKeeper->alertEnabled = true;
    for (int i = 0; i < 5; ++i)
        f.tickWith(600);
    QVERIFY(shows(GuardState::Guarding, "Guarding: Talvo, Kestrin, serial 0001"));

    f.unplug();
    for (int i = 0; i < 5; ++i)
        f.tick();
    QVERIFY(shows(GuardState::NoSensor, "No sensor"));
    // Once each, although several ticks followed both changes. Starting without a sensor added no
    // loss, and switching the alerts off and on added neither.
    QCOMPARE(back.count(), 1);
    QCOMPARE(lost.count(), 1);
}

KESTRIN_TEST_MAIN_QUICK_EXIT(KestrinManagerTest)
#include "tst_kestrinmanager.moc"
