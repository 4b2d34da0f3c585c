// The desktop notifier against a stand-in notification server on a private
// session bus: what reaches the server, the replacement of the previous
// notification, the close once the time is over, and the answer where
// there is no server.

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "alerts/desktopnotifier.h"
#include "desktopstandin.h"

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noBusNoServer();
    void noServerOnTheBus();
    void notificationReachesTheServer_data();
    void notificationReachesTheServer();
    void nextNotificationReplacesThePrevious();
    void notificationClosedWhenItsTimeIsOver();
    void cleanupTestCase();

private:
    QString lastCall();

    QProcess bus;
    QString address;
    // Both stay null until noServerOnTheBus makes them, and as children of the test object they
    // are deleted with it.
    DesktopCallLog *log = nullptr;
    NotificationStandIn *server = nullptr;
};

void TestDesktopNotifier::initTestCase()
{
    const QString config = qEnvironmentVariable("KESTRIN_SOURCE_DIR")
        + QStringLiteral("/tests/dbusstandin/private-session.conf");
    QVERIFY2(QFile::exists(config), qPrintable(config + " is missing"));
    // Without forking, the daemon stays the child that cleanupTestCase can end, and it prints its
    // address to descriptor 1, the output read below.
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
               QStringLiteral("--print-address=1")});
    QVERIFY2(bus.waitForStarted(10000), "dbus-daemon did not start ('scripts/deps.sh test' installs it)");
    QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 20000);
    address = QString::fromUtf8(bus.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
}

void TestDesktopNotifier::noBusNoServer()
{
    // Not yet connected: the test's environment has no session bus.
    QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    QVERIFY(!DesktopNotifier::serverAvailable());
    DesktopNotifier notifier;
    QVERIFY(!notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("Motion Alert!"),
                             DesktopNotifier::Critical, 3000));
}

void TestDesktopNotifier::noServerOnTheBus()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY(!DesktopNotifier::serverAvailable());
    // No server, and no tray (the offscreen platform has none): nothing shows it.
    DesktopNotifier notifier;
    QVERIFY(!notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("Motion Alert!"),
                             DesktopNotifier::Critical, 3000));

    // From here on the stand-in owns the name, on a connection of its own.
    QDBusConnection serverBus = QDBusConnection::connectToBus(address, QStringLiteral("standin"));
    QVERIFY(serverBus.isConnected());
    log = new DesktopCallLog(QString(), this);
    server = new NotificationStandIn(log, this);
    // serverBus is only a handle: the connection named standin stays open after it goes out of
    // scope, so the service name is still owned in the later tests.
    QVERIFY(registerNotificationStandIn(serverBus, server));
    QTRY_VERIFY(DesktopNotifier::serverAvailable());
}

QString TestDesktopNotifier::lastCall()
{
    return log->calls.isEmpty() ? QString() : log->calls.constLast();
}

void TestDesktopNotifier::notificationReachesTheServer_data()
{
    QTest::addColumn<int>("urgency");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("seen");
    // replaces=0 holds for every row because each runs with a new notifier, which has no earlier
    // notification to replace.
    const QString common = QStringLiteral("Notify app=Talvo Kestrin Control replaces=0 icon=none "
                                          "summary=Talvo Kestrin body=Motion Alert! ");
    QTest::newRow("critical, the popup's time") << 2 << 3000 << common + "urgency=2 timeout=3000 image=64x64";
    QTest::newRow("low, until dismissed") << 0 << 0 << common + "urgency=0 timeout=0 image=64x64";
    QTest::newRow("out of range is critical") << 7 << 1000 << common + "urgency=2 timeout=1000 image=64x64";
}

void TestDesktopNotifier::notificationReachesTheServer()
{
    QFETCH(int, urgency);
    QFETCH(int, timeoutMs);
    QFETCH(QString, seen);
    DesktopNotifier notifier;
    QSignalSpy sent(&notifier, &DesktopNotifier::notificationSent);
    // The log is shared by the tests and not emptied between them, so the new call is counted from
    // here.
    const int before = log->calls.size();
    QVERIFY(notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("Motion Alert!"), urgency, timeoutMs));
    QTRY_COMPARE(log->calls.size(), before + 1);
    QCOMPARE(lastCall(), seen);
    QTRY_COMPARE(sent.count(), 1);
    QVERIFY(sent.at(0).at(0).toUInt() != 0);
}

void TestDesktopNotifier::nextNotificationReplacesThePrevious()
{
    DesktopNotifier notifier;
    QSignalSpy sent(&notifier, &DesktopNotifier::notificationSent);
    QVERIFY(notifier.notify(QStringLiteral("Kestrin"), QStringLiteral("Sensor lost"), 1, 0));
    QTRY_COMPARE(sent.count(), 1);
    // The second notification can name this id because the server's answer to the first has been
    // waited for. In a full run it is 4, as the three rows before took 1 to 3.
    const uint first = sent.at(0).at(0).toUInt();
    QVERIFY(notifier.notify(QStringLiteral("Kestrin"), QStringLiteral("Sensor back"), 1, 0));
    QTRY_COMPARE(sent.count(), 2);
    QVERIFY2(lastCall().startsWith(QStringLiteral("Notify app=Talvo Kestrin Control replaces=%1 ").arg(first)),
             qPrintable(lastCall()));
    QVERIFY(lastCall().contains(QStringLiteral("body=Sensor back ")));
}

void TestDesktopNotifier::notificationClosedWhenItsTimeIsOver()
{
    DesktopNotifier notifier;
    QSignalSpy sent(&notifier, &DesktopNotifier::notificationSent);
    QVERIFY(notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("Motion Alert!"), 2, 300));
    QTRY_COMPARE(sent.count(), 1);
    const QString closing = QStringLiteral("CloseNotification %1").arg(sent.at(0).at(0).toUInt());
    QTRY_VERIFY_WITH_TIMEOUT(log->calls.contains(closing), 20000);

    // A notification replaced before its time is over is not closed by the
    // older timer: only the newer one's time counts.
    sent.clear();
    QVERIFY(notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("Motion Alert!"), 2, 300));
    QTRY_COMPARE(sent.count(), 1);
    // This one has no time limit, so a close during the wait below would come from the first one's
    // 300 ms timer.
    QVERIFY(notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("Motion Alert!"), 2, 0));
    QTRY_COMPARE(sent.count(), 2);
    // Taken once both answers are in, so the two Notify lines are already counted and a late close
    // would raise the number. The 900 ms wait is three times the older limit.
    const int calls = log->calls.size();
    QTest::qWait(900);
    QCOMPARE(log->calls.size(), calls);
}

void TestDesktopNotifier::cleanupTestCase()
{
    // This runs even when initTestCase failed, so the daemon may never have started.
    if (bus.state() != QProcess::NotRunning) {
        bus.terminate();
        if (!bus.waitForFinished(10000))
            bus.kill();
        // After kill() this waits for the end, so the QProcess is not destroyed with its child
        // running; when terminate() was enough it returns at once.
        bus.waitForFinished(10000);
    }
}

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
