// The main window's device notifications: started once at the first paint
// with the window as sink, and each event turned into its debug line and
// signal.

#include <QtTest>

#include <memory>

#include "app/sensorlink.h"
#include "support/fakehidapi.h"
#include "support/quickexit.h"
#include "app/look.h"
#include "app/mainwindow.h"
#include "detect/dataprocessor.h"
#include "platform/fake/fakeplatform.h"
#include "sensor/kestrinmanager.h"
#include "sensor/sensordevice.h"

namespace {

QStringList captured;

// Keeps only lines whose category is exactly "kestrin.sensor". Other messages,
// "kestrin.sensor.read" among them, are dropped while this handler is installed. qstrcmp accepts a
// null category and reports it as different.
void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "kestrin.sensor") == 0)
        captured << message;
}

} // namespace

// Needed for DeviceAction to be a test data column and to be read back with QFETCH.
Q_DECLARE_METATYPE(DeviceAction)

class TestNativeEvent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyLook();
        window = new MainWindow;
        window->show();
        // The first paint starts the notifications.
        QTRY_COMPARE_WITH_TIMEOUT(platform.notificationStarts, 1, 20000);
        QVERIFY(platform.sink);
    }

    void cleanupTestCase()
    {
        delete window;
    }

    void startedOnlyOnce()
    {
        // repaint() paints at once and processEvents() runs whatever that paint queued, so a start
        // repeated on later paints would raise the count above 1.
        for (int i = 0; i < 3; ++i) {
            window->repaint();
            QCoreApplication::processEvents();
        }
        QCOMPARE(platform.notificationStarts, 1);
    }

    void events_data()
    {
        QTest::addColumn<DeviceAction>("action");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("detects");
        QTest::addColumn<int>("removals");

        QTest::newRow("arrival") << DeviceAction::Arrival << QStringList{"new interface device, set flag"} << 1 << 0;
        QTest::newRow("removal") << DeviceAction::Removal << QStringList{"device removed, set flag"} << 0 << 1;
        QTest::newRow("change") << DeviceAction::Change << QStringList{"change"} << 0 << 0;
        QTest::newRow("unknown") << DeviceAction::Unknown << QStringList{"unknown USB action"} << 0 << 0;
        QTest::newRow("none") << DeviceAction::None << QStringList() << 0 << 0;
    }

    void events()
    {
        QFETCH(DeviceAction, action);
        QFETCH(QStringList, log);
        QFETCH(int, detects);
        QFETCH(int, removals);

        QSignalSpy detectSpy(window, &MainWindow::setDeviceDetectFlag);
        QSignalSpy removalSpy(window, &MainWindow::setDeviceRemovalFlag);
        captured.clear();
        // The handler covers just the delivery and is put back before the comparisons, because a
        // failing QCOMPARE returns at once and would leave it installed. No event loop runs before
        // the counts are checked, so the signals must be emitted inside the delivery.
        QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        platform.deliverDeviceEvent(action);
        qInstallMessageHandler(previous);

        QCOMPARE(captured, log);
        QCOMPARE(detectSpy.count(), detects);
        QCOMPARE(removalSpy.count(), removals);
    }

    // Unplugging and plugging the sensor, from the desktop's notification
    // through the window's signal to the link.
    void notificationsReachTheLink()
    {
        fakehid::reset();
        const SensorLink made = makeSensorLink(window);
        std::unique_ptr<KestrinManager> manager(made.manager);
        manager->pollTimer->stop();
        std::unique_ptr<DataProcessor> processor(made.processor);
        QVERIFY(manager->device && manager->device->handle);
        const QStringList link{"new interface device, set flag", "device removed, set flag", "CheckAttachDev",
                               "CheckDetachDev", "Kestrin Detached", "KM: USB open error"};
        const auto linkLines = [&link] {
            QStringList lines;
            for (const QString &line : captured) {
                if (link.contains(line))
                    lines << line;
            }
            return lines;
        };

        captured.clear();
        QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        fakehid::device().present = false;  // unplugged: no longer enumerated
        platform.deliverDeviceEvent(DeviceAction::Removal);
        fakehid::device().present = true;
        const QStringList unplugged = linkLines();
        const bool detached = !manager->device && !processor->device;
        captured.clear();
        platform.waits.clear();
        platform.deliverDeviceEvent(DeviceAction::Arrival);
        // The arrived sensor is opened once it has settled.
        QVERIFY(manager->settleTimer->isActive());
        manager->settleTimer->stop();
        QVERIFY(QMetaObject::invokeMethod(manager->settleTimer, "timeout"));
        qInstallMessageHandler(previous);

        QCOMPARE(unplugged, (QStringList{"device removed, set flag", "CheckDetachDev", "Kestrin Detached"}));
        QVERIFY(detached);
        QCOMPARE(linkLines(), (QStringList{"new interface device, set flag", "CheckAttachDev"}));
        QVERIFY(platform.waits.empty());
        QVERIFY(manager->device && manager->device->handle);
        QCOMPARE(processor->device, manager->device);

        std::unique_ptr<SensorDevice> device(manager->device);
        manager.reset();
        processor.reset();
    }

private:
    // A member, so it exists before initTestCase builds the window and outlives the delete in
    // cleanupTestCase.
    FakePlatform platform;
    MainWindow *window = nullptr;
};

KESTRIN_TEST_MAIN_QUICK_EXIT(TestNativeEvent)
#include "tst_nativeevent.moc"
