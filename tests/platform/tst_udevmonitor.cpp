// The udev monitor on real kernel events: a synthetic add and remove for
// the fuse device, which every Linux machine has, reach the sink with the
// right action.

#include <QtTest>

#include <QFile>
#include <QUuid>

#include <unistd.h>

#include "platform/x11/udevmonitor.h"

namespace {

const char *const FuseEventFile = "/sys/devices/virtual/misc/fuse/uevent";

struct Received
{
    DeviceAction action;
    QString uuid;
};

class RecordingSink : public DeviceEventSink
{
public:
    UdevMonitor *monitor = nullptr;
    QList<Received> events;

    void deviceEvent(DeviceAction action) override
    {
        events.append({action, monitor ? monitor->synthUuid() : QString()});
    }

    bool has(DeviceAction action, const QString &uuid) const
    {
        for (const Received &event : events) {
            if (event.action == action && event.uuid == uuid)
                return true;
        }
        return false;
    }
};

bool triggerEvent(const char *action, const QString &uuid)
{
    QFile file(QString::fromLatin1(FuseEventFile));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray line = QByteArray(action) + ' ' + uuid.toLatin1() + '\n';
    return file.write(line) == line.size();
}

} // namespace

Q_DECLARE_METATYPE(DeviceAction)

class TestUdevMonitor : public QObject
{
    Q_OBJECT

private slots:
    void syntheticEvents_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<DeviceAction>("expected");
        QTest::newRow("add") << QByteArray("add") << DeviceAction::Arrival;
        QTest::newRow("remove") << QByteArray("remove") << DeviceAction::Removal;
        QTest::newRow("change") << QByteArray("change") << DeviceAction::Change;
    }

    void syntheticEvents()
    {
        if (geteuid() != 0)
            QSKIP("writing a device's uevent file needs root");
        if (!QFile::exists(QString::fromLatin1(FuseEventFile)))
            QSKIP("this kernel has no fuse device to raise events for");

        QFETCH(QByteArray, action);
        QFETCH(DeviceAction, expected);

        RecordingSink sink;
        UdevMonitor monitor(&sink);
        sink.monitor = &monitor;
        QVERIFY(monitor.start("misc", nullptr));
        QVERIFY(monitor.source() == "udev" || monitor.source() == "kernel");

        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(triggerEvent(action.constData(), uuid));
        QTRY_VERIFY_WITH_TIMEOUT(sink.has(expected, uuid), 20000);
    }

    // A monitor that could not be set up says so, and a later start
    // succeeds on the same object (under the sanitizer build, without
    // leaking the first try's context).
    void failedStartCanBeRetried()
    {
        RecordingSink sink;
        UdevMonitor monitor(&sink);
        QVERIFY(!monitor.start(nullptr, nullptr));
        QVERIFY(monitor.source().isEmpty());
        QVERIFY(monitor.start("misc", nullptr));
        QVERIFY(monitor.source() == "udev" || monitor.source() == "kernel");
    }

    // A monitor that cannot start is reported once, as a warning, and
    // tried again until it runs.
    void failedStartIsRetried()
    {
        RecordingSink sink;
        UdevMonitor monitor(&sink);
        int warnings = 0;
        static int *counter = nullptr;
        counter = &warnings;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &,
                                                                    const QString &text) {
            if (type == QtWarningMsg && text.contains("USB device monitor could not start"))
                ++*counter;
        });
        // A null subsystem cannot be matched: every try fails.
        QVERIFY(!monitor.start(nullptr, nullptr));
        monitor.startRetrying(20);
        QVERIFY(!monitor.running());
        QTest::qWait(100);
        QVERIFY(!monitor.running());
        QCOMPARE(warnings, 1);

        // Once it can start, a retry takes it, and it then receives.
        monitor.setMatch("misc", nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.running(), 20000);
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, 1);
        QVERIFY(monitor.source() == "udev" || monitor.source() == "kernel");
    }

    void otherSubsystemsAreFiltered()
    {
        if (geteuid() != 0)
            QSKIP("writing a device's uevent file needs root");
        if (!QFile::exists(QString::fromLatin1(FuseEventFile)))
            QSKIP("this kernel has no fuse device to raise events for");

        // One monitor on USB devices, one on misc: the fuse event reaches
        // only the second, and once it has, the first had its chance too.
        RecordingSink usbSink;
        UdevMonitor usbMonitor(&usbSink);
        usbSink.monitor = &usbMonitor;
        QVERIFY(usbMonitor.start());
        RecordingSink miscSink;
        UdevMonitor miscMonitor(&miscSink);
        miscSink.monitor = &miscMonitor;
        QVERIFY(miscMonitor.start("misc", nullptr));

        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(triggerEvent("add", uuid));
        QTRY_VERIFY_WITH_TIMEOUT(miscSink.has(DeviceAction::Arrival, uuid), 20000);
        QCoreApplication::processEvents();
        QVERIFY(!usbSink.has(DeviceAction::Arrival, uuid));
    }
};

QTEST_MAIN(TestUdevMonitor)
#include "tst_udevmonitor.moc"
