// The main window's device notifications: started once at the first paint
// with the window as sink, and each event turned into its debug line and
// signal.

#include <QtTest>

#include "support/quickexit.h"
#include "app/look.h"
#include "app/mainwindow.h"
#include "platform/fake/fakeplatform.h"

namespace {

QStringList captured;

void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "kestrin.sensor") == 0)
        captured << message;
}

} // namespace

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
        QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        platform.deliverDeviceEvent(action);
        qInstallMessageHandler(previous);

        QCOMPARE(captured, log);
        QCOMPARE(detectSpy.count(), detects);
        QCOMPARE(removalSpy.count(), removals);
    }

private:
    FakePlatform platform;
    MainWindow *window = nullptr;
};

KESTRIN_TEST_MAIN_QUICK_EXIT(TestNativeEvent)
#include "tst_nativeevent.moc"
