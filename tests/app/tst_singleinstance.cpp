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
LaterStart claimElsewhere(const QStringList &folders, int timeoutMs,
                          SingleInstance::Request request = SingleInstance::ShowPanel)
{
    LaterStart result;
    QThread *thread = QThread::create([&] {
        SingleInstance later(folders);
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

// A folder no lock can be made in, whoever runs the test (root too): a
// path under a regular file.
QString unusableFolder(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("a-file")));
    file.open(QIODevice::WriteOnly);
    return file.fileName() + QStringLiteral("/run");
}

qint64 lockOwner(const QString &lockPath)
{
    qint64 pid = 0;
    QString host, app;
    QLockFile(lockPath).getLockInfo(&pid, &host, &app);
    return pid;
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
            const LaterStart later = claimElsewhere(QStringList{folder.path()}, 10000, request);
            QVERIFY(!later.first);
            QCOMPARE(later.exitCode, 0);
            QCOMPARE(asked.count(), shows ? start : 0);
            QCOMPARE(panel.isVisible(), shows);
        }
    }

    // A copy that died leaves its lock (with its process id) and its
    // socket; the next start takes both over and then answers itself, also
    // when the dead copy's process id is the next start's own (given out
    // again, as Windows and Wine do).
    void staleLockIsTakenOver_data()
    {
        QTest::addColumn<bool>("socketLeft");
        QTest::addColumn<bool>("idNowOurs");
        QTest::newRow("lock only") << false << false;
        QTest::newRow("lock and socket") << true << false;
        QTest::newRow("lock of a copy whose id is now ours") << false << true;
    }
    void staleLockIsTakenOver()
    {
        QFETCH(bool, socketLeft);
        QFETCH(bool, idNowOurs);
        QTemporaryDir folder;
        const QString lock = folder.filePath(QStringLiteral("kestrin-control.lock"));
        QByteArray contents = QByteArray::number(deadPid()) + "\nkestrin-control\n"
            + QSysInfo::machineHostName().toUtf8() + "\n";
        if (idNowOurs) {
            // What a lock of this process says, left by a process that died.
            QLockFile own(folder.filePath(QStringLiteral("own.lock")));
            QVERIFY(own.tryLock(0));
            QFile written(folder.filePath(QStringLiteral("own.lock")));
            QVERIFY(written.open(QIODevice::ReadOnly));
            contents = written.readAll();
        }
        {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        if (socketLeft) {
            QFile socket(folder.filePath(QStringLiteral("kestrin-control.socket")));
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }

        SingleInstance next(folder.path());
        QCOMPARE(next.lockPath(), lock);
        QVERIFY(next.claim(5000));
        QSignalSpy asked(&next, &SingleInstance::activationRequested);
        const LaterStart later = claimElsewhere(QStringList{folder.path()}, 10000);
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
        const LaterStart later = claimElsewhere(QStringList{folder.path()}, 300);
        QVERIFY(!later.first);
        QCOMPARE(later.exitCode, 1);

        // Held in the next place: that lock is the one named.
        QTemporaryDir dir;
        const QString cache = dir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(cache));
        QLockFile heldThere(cache + QStringLiteral("/kestrin-control.lock"));
        heldThere.setStaleLockTime(0);
        QVERIFY(heldThere.tryLock(0));
        SingleInstance next(QStringList{unusableFolder(dir), cache});
        QVERIFY(!next.claim(300));
        QCOMPARE(next.exitCode(), 1);
        QCOMPARE(next.lockPath(), cache + QStringLiteral("/kestrin-control.lock"));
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

    // Where no lock can be made in the runtime folder, the copy holds it in
    // the next place, and a later start finds it there, also once the
    // runtime folder can hold a lock again.
    void lockFallsBackToTheNextPlace_data()
    {
        QTest::addColumn<bool>("runtimeUsableLater");
        QTest::newRow("runtime folder still unusable") << false;
        QTest::newRow("runtime folder usable again") << true;
    }
    void lockFallsBackToTheNextPlace()
    {
        QFETCH(bool, runtimeUsableLater);
        QTemporaryDir dir;
        const QString unusable = unusableFolder(dir);
        const QString runtime = dir.filePath(QStringLiteral("run"));
        const QString cache = dir.filePath(QStringLiteral("cache"));
        SingleInstance first(QStringList{unusable, cache});
        QVERIFY(first.claim(1000));
        QCOMPARE(QFileInfo(first.lockPath()).path(), cache);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);

        const LaterStart later = claimElsewhere({runtimeUsableLater ? runtime : unusable, cache}, 10000);
        QVERIFY(!later.first);
        QCOMPARE(later.exitCode, 0);
        QCOMPARE(asked.count(), 1);
        // The later start left no lock of its own behind.
        QVERIFY(!QFile::exists(runtime + QStringLiteral("/kestrin-control.lock")));
    }

    // Where no lock can be made anywhere, the start refuses to run rather
    // than become a second copy.
    void noLockAnywhereRefusesToRun()
    {
        QTemporaryDir dir;
        SingleInstance instance(unusableFolder(dir));
        QVERIFY(!instance.claim(1000));
        QCOMPARE(instance.exitCode(), 1);
    }

    // The lock or the socket deleted while the copy runs: it makes them
    // again, and a later start still only asks it to show its panel.
    void lostLockAndSocketAreMadeAgain_data()
    {
        QTest::addColumn<bool>("lockDeleted");
        QTest::addColumn<bool>("socketDeleted");
        QTest::newRow("lock") << true << false;
        QTest::newRow("socket") << false << true;
        QTest::newRow("both") << true << true;
    }
    void lostLockAndSocketAreMadeAgain()
    {
        QFETCH(bool, lockDeleted);
        QFETCH(bool, socketDeleted);
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim(1000));
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        const QString lock = first.lockPath();
        const QString socket = first.serverName();
        QVERIFY(QFileInfo(socket).exists());

        if (lockDeleted)
            QVERIFY(QFile::remove(lock));
        if (socketDeleted)
            QVERIFY(QFile::remove(socket));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock) && QFileInfo::exists(socket), 15000);
        QCOMPARE(lockOwner(lock), QCoreApplication::applicationPid());

        for (int start = 1; start <= 2; ++start) {
            const LaterStart later = claimElsewhere(QStringList{folder.path()}, 10000);
            QVERIFY(!later.first);
            QCOMPARE(later.exitCode, 0);
            QCOMPARE(asked.count(), start);
        }
        // Nothing of the remaking is left beside them.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 (QStringList{"kestrin-control.lock", "kestrin-control.socket"}));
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
