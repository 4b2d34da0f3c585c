// The desktop notifier against a stand-in notification server on a private
// session bus: what reaches the server, the replacement of the previous
// notification, the close once the time is over or when withdrawn, the
// answer where there is no server, a server the bus starts on demand, the
// way to warn over a full-screen window by the server's name, and the
// tray's state notifications.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

#include "alerts/desktopnotifier.h"
#include "app/traystatus.h"
#include "desktopstandin.h"

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fullScreenWarningByServer_data();
    void fullScreenWarningByServer();
    void noBusNoServer();
    void noServerOnTheBus();
    void serverStartedOnDemand();
    void standInTakesTheName();
    void serverNameDecidesThePopup();
    void notificationReachesTheServer_data();
    void notificationReachesTheServer();
    void nextNotificationReplacesThePrevious();
    void notificationClosedWhenItsTimeIsOver();
    void withdrawnNotificationGoes();
    void supersededNotificationGoes();
    void stateNotificationLastsAsLongAsItsState();
    void cleanupTestCase();

private:
    QString lastCall();
    void reloadBus();

    QProcess bus;
    QString address;
    QTemporaryDir busDir;
    // Both stay null until noServerOnTheBus makes them, and as children of the test object they
    // are deleted with it.
    DesktopCallLog *log = nullptr;
    NotificationStandIn *server = nullptr;
};

void TestDesktopNotifier::initTestCase()
{
    // The tests' private bus, with a folder of service files (empty until a
    // test puts one there) for what it may start on demand.
    const QString source = qEnvironmentVariable("KESTRIN_SOURCE_DIR")
        + QStringLiteral("/tests/dbusstandin/private-session.conf");
    QFile sourceFile(source);
    QVERIFY2(sourceFile.open(QIODevice::ReadOnly), qPrintable(source + " is missing"));
    QVERIFY(busDir.isValid());
    QVERIFY(QDir(busDir.path()).mkdir(QStringLiteral("services")));
    QByteArray text = sourceFile.readAll();
    text.replace("</busconfig>", "  <servicedir>" + busDir.filePath(QStringLiteral("services")).toUtf8()
                                     + "</servicedir>\n</busconfig>");
    const QString config = busDir.filePath(QStringLiteral("session.conf"));
    QFile configFile(config);
    QVERIFY(configFile.open(QIODevice::WriteOnly) && configFile.write(text) == text.size());
    configFile.close();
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

void TestDesktopNotifier::fullScreenWarningByServer_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("balloon");
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("popup");

    QTest::newRow("Xfce") << true << "Xfce Notify Daemon" << false << true << false;
    QTest::newRow("Plasma") << true << "Plasma" << false << true << false;
    QTest::newRow("GNOME") << true << "gnome-shell" << true << true << false;
    QTest::newRow("LXQt") << true << "lxqt-notificationd" << false << true << false;
    QTest::newRow("Cinnamon") << true << "cinnamon" << false << true << true;
    QTest::newRow("mako") << true << "mako" << false << true << true;
    QTest::newRow("MATE") << true << "Notification Daemon" << false << true << true;
    QTest::newRow("a server not known") << true << "dunst" << true << true << true;
    QTest::newRow("a name not said yet") << true << "" << false << true << true;
    QTest::newRow("no server, the tray's balloon") << false << "" << true << true << false;
    QTest::newRow("no server, a name from before") << false << "Plasma" << true << true << false;
    QTest::newRow("nothing") << false << "" << false << false << true;
}

void TestDesktopNotifier::fullScreenWarningByServer()
{
    QFETCH(bool, server);
    QFETCH(QString, name);
    QFETCH(bool, balloon);
    QFETCH(bool, message);
    QFETCH(bool, popup);
    const FullScreenWarning warning = chooseFullScreenWarning(server, name, balloon);
    QCOMPARE(warning.message, message);
    QCOMPARE(warning.popup, popup);
    QVERIFY(!warning.why.isEmpty());
    if (server && !name.isEmpty())
        QVERIFY2(warning.why.contains(QLatin1Char('"') + name + QLatin1Char('"')), qPrintable(warning.why));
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
    const FullScreenWarning warning = DesktopNotifier::fullScreenWarning();
    QVERIFY(!warning.message);
    QVERIFY(warning.popup);
}

void TestDesktopNotifier::reloadBus()
{
    QDBusConnection::sessionBus().interface()->call(QStringLiteral("ReloadConfig"));
}

void TestDesktopNotifier::serverStartedOnDemand()
{
    // A server the bus starts at the first call (as MATE's) counts as one.
    const QString standIn = qEnvironmentVariable("KESTRIN_BINARY_DIR") + QStringLiteral("/kestrin-desktop-standin");
    QVERIFY2(QFile::exists(standIn), qPrintable(standIn + " is missing (build first)"));
    const QString calls = busDir.filePath(QStringLiteral("on-demand.log"));
    QFile service(busDir.filePath(QStringLiteral("services/org.freedesktop.Notifications.service")));
    QVERIFY(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=" + standIn.toUtf8()
                  + " --notifications --log " + calls.toUtf8() + "\n");
    service.close();
    reloadBus();
    QDBusConnectionInterface *daemon = QDBusConnection::sessionBus().interface();
    QTRY_VERIFY(DesktopNotifier::serverAvailable());
    QVERIFY(!daemon->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value());

    DesktopNotifier notifier;
    QVERIFY(notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("Motion Alert!"),
                            DesktopNotifier::Critical, 3000));
    const auto received = [&calls] {
        QFile file(calls);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("body=Motion Alert! urgency=2");
    };
    QTRY_VERIFY_WITH_TIMEOUT(received(), 20000);

    // The server started on demand goes again, and with its file the bus
    // starts nothing.
    const uint pid = daemon->servicePid(QStringLiteral("org.freedesktop.Notifications")).value();
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), SIGTERM);
    QVERIFY(service.remove());
    reloadBus();
    QTRY_VERIFY_WITH_TIMEOUT(!DesktopNotifier::serverAvailable(), 20000);
}

void TestDesktopNotifier::standInTakesTheName()
{
    // From here on the stand-in owns the name, on a connection of its own.
    QDBusConnection serverBus = QDBusConnection::connectToBus(address, QStringLiteral("standin"));
    QVERIFY(serverBus.isConnected());
    log = new DesktopCallLog(QString(), this);
    server = new NotificationStandIn(log, this);
    QVERIFY(registerNotificationStandIn(serverBus, server));
    QTRY_VERIFY(DesktopNotifier::serverAvailable());
}

void TestDesktopNotifier::serverNameDecidesThePopup()
{
    // The stand-in's own name is of no server seen over full screen.
    QTRY_VERIFY(DesktopNotifier::fullScreenWarning().why.contains(QStringLiteral("\"kestrin-desktop-standin\"")));
    QVERIFY(DesktopNotifier::fullScreenWarning().message);
    QVERIFY(DesktopNotifier::fullScreenWarning().popup);

    // Another server takes the name: its name is asked again.
    QDBusConnection serverBus(QStringLiteral("standin"));
    QVERIFY(serverBus.unregisterService(QStringLiteral("org.freedesktop.Notifications")));
    server->serverName = QStringLiteral("Xfce Notify Daemon");
    QVERIFY(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QTRY_VERIFY(!DesktopNotifier::fullScreenWarning().popup);
    QVERIFY(DesktopNotifier::fullScreenWarning().message);
    QVERIFY(DesktopNotifier::fullScreenWarning().why.contains(QStringLiteral("\"Xfce Notify Daemon\"")));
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

void TestDesktopNotifier::withdrawnNotificationGoes()
{
    // Withdrawn once the server has answered, and before it has.
    for (const bool answered : {true, false}) {
        DesktopNotifier notifier;
        QSignalSpy sent(&notifier, &DesktopNotifier::notificationSent);
        const int before = log->calls.size();
        QVERIFY(notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("Sensor lost"), 2, 0));
        if (answered)
            QTRY_COMPARE(sent.count(), 1);
        notifier.withdraw();
        QTRY_COMPARE(log->calls.size(), before + 2);
        QVERIFY2(log->calls.at(before + 1).startsWith(QStringLiteral("CloseNotification ")),
                 qPrintable(log->calls.at(before + 1)));
        if (answered)
            QCOMPARE(log->calls.at(before + 1), QStringLiteral("CloseNotification %1").arg(sent.at(0).at(0).toUInt()));
        // The next one is a notification of its own, not a replacement.
        QVERIFY(notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("Sensor back"), 1, 0));
        QTRY_COMPARE(log->calls.size(), before + 3);
        QVERIFY2(log->calls.at(before + 2).startsWith(QStringLiteral("Notify app=Talvo Kestrin Control replaces=0 ")),
                 qPrintable(log->calls.at(before + 2)));
        notifier.withdraw();
        QTRY_COMPARE(log->calls.size(), before + 4);
    }
}

void TestDesktopNotifier::supersededNotificationGoes()
{
    // Two in a row before the server answers the first: the first goes, so
    // one at most is up.
    DesktopNotifier notifier;
    QSignalSpy sent(&notifier, &DesktopNotifier::notificationSent);
    const int before = log->calls.size();
    QVERIFY(notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("first"), 2, 0));
    QVERIFY(notifier.notify(QStringLiteral("Talvo Kestrin"), QStringLiteral("second"), 2, 0));
    QTRY_COMPARE(sent.count(), 1);
    QTRY_COMPARE(log->calls.size(), before + 3);
    const QStringList closes = log->calls.mid(before).filter(QStringLiteral("CloseNotification "));
    QCOMPARE(closes.size(), 1);
    QVERIFY(closes.first() != QStringLiteral("CloseNotification %1").arg(sent.at(0).at(0).toUInt()));
    notifier.withdraw();
    QTRY_COMPARE(log->calls.size(), before + 4);
}

void TestDesktopNotifier::stateNotificationLastsAsLongAsItsState()
{
    QSystemTrayIcon tray;
    TrayStatus status(&tray);
    const auto expect = [this](int from, const QStringList &wanted) {
        // Each wanted line is the start of a call, in order.
        QTRY_COMPARE(log->calls.size(), from + wanted.size());
        for (int i = 0; i < wanted.size(); ++i)
            QVERIFY2(log->calls.at(from + i).startsWith(wanted.at(i)), qPrintable(log->calls.at(from + i)));
    };
    const QString notify = QStringLiteral("Notify app=Talvo Kestrin Control replaces=");
    // The server's answers to the tray's notifications so far: each step
    // below starts once the one before has been answered.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (DesktopNotifier *notifier : status.findChildren<DesktopNotifier *>())
        spies.push_back(std::make_unique<QSignalSpy>(notifier, &DesktopNotifier::notificationSent));
    const auto answered = [&spies] {
        int count = 0;
        for (const auto &spy : spies)
            count += spy->count();
        return count;
    };

    int from = log->calls.size();
    status.showGuardState(GuardState::Guarding, QString());
    status.showGuardState(GuardState::SensorFailing, QString());
    status.tellSensorLost(GuardState::SensorFailing);
    expect(from, {notify + "0 icon=none summary=Talvo Kestrin body=The Kestrin sensor sends nothing"});
    QVERIFY(log->calls.last().contains(QStringLiteral("urgency=2 timeout=0")));

    // Unplugged while failing: still not guarding, and the message says why.
    QTRY_COMPARE(answered(), 1);
    from = log->calls.size();
    status.showGuardState(GuardState::NoSensor, QString());
    expect(from, {notify});
    QVERIFY(log->calls.last().contains(QStringLiteral("body=The Kestrin sensor is gone")));
    QVERIFY(!log->calls.last().contains(QStringLiteral("replaces=0 ")));

    // Back: the "not guarding" message goes before the next comes.
    QTRY_COMPARE(answered(), 2);
    from = log->calls.size();
    status.showGuardState(GuardState::Guarding, QString());
    status.tellSensorBack(GuardState::Guarding);
    expect(from, {"CloseNotification ", notify + "0 icon=none summary=Talvo Kestrin body=The Kestrin sensor is back"});

    // Alerts switched off: the "guarding again" message is no longer true.
    QTRY_COMPARE(answered(), 3);
    from = log->calls.size();
    status.showGuardState(GuardState::AlertsOff, QString());
    expect(from, {"CloseNotification "});

    // At the end of the program the message of the moment goes with it.
    status.showGuardState(GuardState::Guarding, QString());
    status.showGuardState(GuardState::NoSensor, QString());
    status.tellSensorLost(GuardState::NoSensor);
    QTRY_COMPARE(answered(), 4);
    from = log->calls.size();
    // (The stand-in answers from this process: the wait for its answer
    // runs out, and the call reaches it afterwards.)
    status.withdrawStateMessage(true);
    expect(from, {"CloseNotification "});
    status.withdrawStateMessage(true);
    QTest::qWait(200);
    QCOMPARE(log->calls.size(), from + 1);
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
