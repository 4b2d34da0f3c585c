// One running copy per user: the lock and socket in the runtime folder.
// A later start runs its claim on a thread of its own here, as it would in
// a process of its own, while the first copy answers on this thread.

#include <QtTest>

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

#include "app/singleinstance.h"

namespace {

struct LaterStart
{
    bool first = true;
    int exitCode = -1;
};

// Claims in the folder from another thread, as a second start would, while
// this thread's event loop runs.
LaterStart claimElsewhere(const QString &folder, int timeoutMs,
                          SingleInstance::Request request = SingleInstance::ShowPanel)
{
    LaterStart result;
    QThread *thread = QThread::create([&] {
        SingleInstance later(folder);
        result.first = later.claim(timeoutMs, request);
        result.exitCode = later.exitCode();
    });
    thread->start();
    while (!thread->wait(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    delete thread;
    return result;
}

// The process id of a process that has ended (and been reaped).
qint64 deadPid()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    process.waitForFinished();
    return process.processId() ? process.processId() : 999999;
}

} // namespace

Q_DECLARE_METATYPE(SingleInstance::Request)

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    // A later start asks the running copy to show its panel; one with
    // --hidden (at login, while a copy runs) leaves the panel as it is.
    // Either ends with 0.
    void laterStartAsksTheRunningCopy_data()
    {
        QTest::addColumn<SingleInstance::Request>("request");
        QTest::addColumn<bool>("shows");
        QTest::newRow("plain start") << SingleInstance::ShowPanel << true;
        QTest::newRow("--hidden") << SingleInstance::KeepHidden << false;
    }
    void laterStartAsksTheRunningCopy()
    {
        QFETCH(SingleInstance::Request, request);
        QFETCH(bool, shows);
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim(1000));
        QWidget panel;
        first.raiseOnRequest(&panel);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);

        for (int start = 1; start <= 2; ++start) {
            panel.hide();
            const LaterStart later = claimElsewhere(folder.path(), 10000, request);
            QVERIFY(!later.first);
            QCOMPARE(later.exitCode, 0);
            QCOMPARE(asked.count(), shows ? start : 0);
            QCOMPARE(panel.isVisible(), shows);
        }
    }

    // A copy that died leaves its lock (with its process id) and its
    // socket; the next start takes both over and then answers itself.
    void staleLockIsTakenOver_data()
    {
        QTest::addColumn<bool>("socketLeft");
        QTest::newRow("lock only") << false;
        QTest::newRow("lock and socket") << true;
    }
    void staleLockIsTakenOver()
    {
        QFETCH(bool, socketLeft);
        QTemporaryDir folder;
        const QString lock = folder.filePath(QStringLiteral("kestrin-control.lock"));
        {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::number(deadPid()) + "\nkestrin-control\n"
                       + QSysInfo::machineHostName().toUtf8() + "\n");
        }
        if (socketLeft) {
            QFile socket(folder.filePath(QStringLiteral("kestrin-control.socket")));
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }

        SingleInstance next(folder.path());
        QCOMPARE(next.lockPath(), lock);
        QVERIFY(next.claim(5000));
        QSignalSpy asked(&next, &SingleInstance::activationRequested);
        const LaterStart later = claimElsewhere(folder.path(), 10000);
        QVERIFY(!later.first);
        QCOMPARE(later.exitCode, 0);
        QCOMPARE(asked.count(), 1);
    }

    // A copy that holds the lock but never answers does not keep a later
    // start waiting for ever, and the later start does not run beside it.
    void silentHolderEndsLaterStartWithError()
    {
        QTemporaryDir folder;
        QLockFile held(folder.filePath(QStringLiteral("kestrin-control.lock")));
        held.setStaleLockTime(0);
        QVERIFY(held.tryLock(0));
        const LaterStart later = claimElsewhere(folder.path(), 300);
        QVERIFY(!later.first);
        QCOMPARE(later.exitCode, 1);
    }

    // Each user has a runtime folder of their own, and so a copy of their own.
    void separateFoldersRunSeparately()
    {
        QTemporaryDir one, two;
        SingleInstance a(one.path()), b(two.path());
        QVERIFY(a.claim(1000));
        QVERIFY(b.claim(1000));
        QVERIFY(a.serverName() != b.serverName());
    }

    // Only the request itself shows the panel: anything else on the socket
    // is dropped.
    void otherTrafficShowsNothing()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim(1000));
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        for (const QByteArray &junk : {QByteArray("hello\n"), QByteArray(4096, 'x')}) {
            QLocalSocket socket;
            socket.connectToServer(first.serverName());
            QVERIFY(socket.waitForConnected(5000));
            socket.write(junk);
            QVERIFY(socket.waitForBytesWritten(5000));
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 10000);
        }
        QCOMPARE(asked.count(), 0);
    }

    // The default folder is the user's runtime folder.
    void defaultFolderIsTheRuntimeFolder()
    {
        SingleInstance instance;
        QCOMPARE(QFileInfo(instance.lockPath()).path(),
                 QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
