#include <QtTest>

#include <QLCDNumber>

#include <memory>

#include "app/sensorlink.h"
#include "support/quickexit.h"
#include "detect/dataprocessor.h"
#include "detect/detecttesting.h"
#include "support/fakehidapi.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "sensor/sensordevice.h"
#include "support/windowinside.h"

namespace {

// A main window with no indicator ticked, so an alert only shows in the
// hold count, and a processor on the fake sensor.
class Fixture
{
public:
    explicit Fixture(bool sensorPresent = true)
    {
        fakehid::reset();
        fakehid::device().present = sensorPresent;
        window = makeQuietWindow();
        processor.reset(makeProcessor(&device, window.get()));
    }

    // Members are destroyed in reverse order, so the window, declared last, would go before the
    // processor that was given a pointer to it; the processor is therefore ended by hand first.
    ~Fixture() { processor.reset(); }

    MainWindow &w() { return *window; }
    SettingsKeeper &settings() { return *inside(window).settingsKeeper; }

    uint raw() { return shownValue(w(), inside(w()).ui->USBoutraw); }
    uint output() { return shownValue(w(), inside(w()).ui->FilterOut); }

    // One tick with a sample waiting.
    void tickWith(unsigned sample)
    {
        fakehid::queueSample(sample);
        processor->pollDevice();
    }

    FakePlatform platform;
    LineRecorder lines{[](const char *category, const QString &) {
        return category && QByteArray(category) == "kestrin.detect";
    }};
    SensorDevice device;
    std::unique_ptr<DataProcessor> processor;

private:
    std::unique_ptr<MainWindow> window;
};

enum NoSampleKind { NothingWaiting, ReadFails, ShortReport, DeviceNotOpen };

} // namespace

Q_DECLARE_METATYPE(NoSampleKind)

class DataProcessorTest : public QObject
{
    Q_OBJECT

private slots:
    void constructionOpensTheDevice();
    void constructionWithoutSensor();
    void destructionClosesTheDevice();
    void sampleTickShowsRawAndOutput();
    void settingsAreReadEverySample();
    void ticksWithoutSample_data();
    void ticksWithoutSample();
    void holdTimeSpacesAlerts_data();
    void holdTimeSpacesAlerts();
    void masterSwitchOffRaisesNothing();
    void motionDuringHoldLeavesTheCount();
    void holdCountAdvancesWithoutSamples();
    void holdWindowIsReadEveryTick();
};

void DataProcessorTest::constructionOpensTheDevice()
{
    Fixture f;
    QCOMPARE(fakehid::openHandles(), 1);
    QCOMPARE(f.lines.take(), QStringList());
    QCOMPARE(f.processor->baseline, 511u);
    QCOMPARE(f.processor->baselineCount, 0u);
    QCOMPARE(f.processor->histogram[511], 20u);
    QCOMPARE(f.processor->samplePosition, 0u);
    QCOMPARE(f.processor->filter.x, 511.0);
    QCOMPARE(f.processor->filter.r, 4.0);
    QCOMPARE(f.processor->filter.q, 0.01);
}

void DataProcessorTest::constructionWithoutSensor()
{
    Fixture f(false);
    QCOMPARE(f.lines.take(), QStringList{"USB open error"});
    QCOMPARE(fakehid::openHandles(), 0);
    f.processor->pollDevice();
    QCOMPARE(f.raw(), 9999u);
    QCOMPARE(f.output(), 9999u);
}

void DataProcessorTest::destructionClosesTheDevice()
{
    Fixture f;
    f.processor.reset();
    QCOMPARE(fakehid::openHandles(), 0);
    QCOMPARE(fakehid::callsTo("hid_close").size(), std::size_t(1));
    QCOMPARE(f.lines.take(), QStringList());
}

void DataProcessorTest::sampleTickShowsRawAndOutput()
{
    Fixture f;
    f.tickWith(600);
    QCOMPARE(f.processor->lastSample, 600u);
    QCOMPARE(f.raw(), 600u);
    QCOMPARE(f.output(), 516u);
    f.tickWith(600);
    // The same 600 gives 516 and then 519: the filter starts at 511 and closes in on the sample
    // over several ticks.
    QCOMPARE(f.output(), 519u);
    QCOMPARE(f.processor->samplePosition, 2u);
}

void DataProcessorTest::settingsAreReadEverySample()
{
    Fixture f;
    f.tickWith(600);
    QCOMPARE(f.output(), 516u);
    f.settings().kestrinSensitivity = 100;
    f.tickWith(600);  // filtered 540: 29 x 9.8994 + 511
    // 29 is 540 less the baseline of 511; 287.08 + 511 is shown as 798, where the same two samples
    // give 519 at sensitivity 25.
    QCOMPARE(f.output(), 798u);
}

void DataProcessorTest::ticksWithoutSample_data()
{
    QTest::addColumn<NoSampleKind>("kind");
    QTest::newRow("nothing waiting") << NothingWaiting;
    QTest::newRow("read error") << ReadFails;
    QTest::newRow("report too short") << ShortReport;
    QTest::newRow("device not open") << DeviceNotOpen;
}

void DataProcessorTest::ticksWithoutSample()
{
    QFETCH(NoSampleKind, kind);
    Fixture f(kind != DeviceNotOpen);
    f.tickWith(600);
    // The marker 9999 must not reach the filter, or one missed read would pull the estimate far
    // off; so the filter is compared with this value afterwards.
    const double estimate = f.processor->filter.x;

    switch (kind) {
    case NothingWaiting: fakehid::queueNothing(); break;
    case ReadFails: fakehid::queueError(); break;
    case ShortReport: fakehid::queueReport({0x00, 0x00, 0x58}); break;
    case DeviceNotOpen: break;
    }
    f.processor->pollDevice();
    QCOMPARE(f.processor->lastSample, 9999u);
    QCOMPARE(f.raw(), 9999u);
    QCOMPARE(f.output(), 9999u);
    QCOMPARE(f.processor->filter.x, estimate);
    // With the device not open, even the 600 queued for the first tick was never read, so the
    // position stays at 0.
    QCOMPARE(f.processor->samplePosition, kind == DeviceNotOpen ? 0u : 1u);
}

// Every sample from the 21st on is motion at sensitivity 100 and trigger
// level 1; the hold window decides when the next alert may come.
void DataProcessorTest::holdTimeSpacesAlerts_data()
{
    QTest::addColumn<int>("holdWindow");
    QTest::addColumn<int>("nextAlertTick");
    // The first alert leaves the count at 2 on tick 21. It grows by one a tick to 100 on tick 119,
    // tick 120 takes it past 100 and back to 0, and tick 121 alerts again; with 3 s the limit is
    // 300 and the next alert is at 21 + 300 = 321.
    QTest::newRow("1 s") << 1 << 121;
    QTest::newRow("3 s") << 3 << 321;
    QTest::newRow("0 s counts as 1 s") << 0 << 121;
}

void DataProcessorTest::holdTimeSpacesAlerts()
{
    QFETCH(int, holdWindow);
    QFETCH(int, nextAlertTick);
    Fixture f;
    f.settings().kestrinSensitivity = 100;
    f.settings().kestrinTrigLevel = 1;
    f.settings().alertHoldWindow = holdWindow;

    for (int tick = 1; tick <= 20; ++tick) {
        f.tickWith(65535);
        QCOMPARE(inside(f.w()).alertHoldCount, 0);
    }
    f.tickWith(65535);  // the first alert, and its own tick's step
    QCOMPARE(inside(f.w()).alertHoldCount, 2);
    for (int tick = 22; tick < nextAlertTick; ++tick)
        f.tickWith(65535);
    QCOMPARE(inside(f.w()).alertHoldCount, 0);
    QCOMPARE(f.settings().alertHoldWindow, holdWindow);  // the record keeps what it held
    f.tickWith(65535);
    QCOMPARE(inside(f.w()).alertHoldCount, 2);
}

void DataProcessorTest::masterSwitchOffRaisesNothing()
{
    Fixture f;
    f.settings().alertEnabled = false;
    f.settings().kestrinSensitivity = 100;
    f.settings().kestrinTrigLevel = 1;
    for (int tick = 1; tick <= 40; ++tick) {
        f.tickWith(65535);
        QCOMPARE(inside(f.w()).alertHoldCount, 0);
    }
    // Switched on again, the very next motion sample alerts.
    f.settings().alertEnabled = true;
    f.tickWith(65535);
    QCOMPARE(inside(f.w()).alertHoldCount, 2);
}

void DataProcessorTest::motionDuringHoldLeavesTheCount()
{
    Fixture f;
    f.settings().kestrinSensitivity = 100;
    f.settings().kestrinTrigLevel = 1;
    for (int tick = 1; tick <= 20; ++tick)
        f.tickWith(65535);
    inside(f.w()).alertHoldCount = 50;
    f.tickWith(65535);
    QCOMPARE(inside(f.w()).alertHoldCount, 51);
}

void DataProcessorTest::holdCountAdvancesWithoutSamples()
{
    Fixture f;
    f.settings().alertEnabled = false;
    inside(f.w()).alertHoldCount = 1;
    for (int tick = 0; tick < 3; ++tick)
        f.processor->pollDevice();  // nothing waiting
    QCOMPARE(inside(f.w()).alertHoldCount, 4);
    inside(f.w()).alertHoldCount = -3;
    f.processor->pollDevice();
    QCOMPARE(inside(f.w()).alertHoldCount, 0);
}

void DataProcessorTest::holdWindowIsReadEveryTick()
{
    Fixture f;
    inside(f.w()).alertHoldCount = 150;
    f.processor->pollDevice();
    QCOMPARE(inside(f.w()).alertHoldCount, 151);
    f.settings().alertHoldWindow = 1;
    f.processor->pollDevice();
    QCOMPARE(inside(f.w()).alertHoldCount, 0);
}

KESTRIN_TEST_MAIN_QUICK_EXIT(DataProcessorTest)
#include "tst_dataprocessor.moc"
