#include <QtTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "base/watchthread.h"

// Descriptors waited on from a thread of their own: what they bring is still
// handled on the thread that asked.
class WatchThreadTest : public QObject
{
    Q_OBJECT

private slots:
    // Each arrival is handed over once, on this thread, and the descriptor
    // is watched again after the callback has read it.
    void arrivalsReachTheOwnersThread()
    {
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        QVector<QByteArray> received;
        QVector<QThread *> threads;
        auto watch = std::make_unique<ReadableWatch>(ends[0], [&] {
            threads.append(QThread::currentThread());
            char data[16];
            const ssize_t n = ::read(ends[0], data, sizeof data);
            received.append(QByteArray(data, int(qMax<ssize_t>(n, 0))));
        });
        for (const QByteArray &message : {QByteArray("one"), QByteArray("two")}) {
            QCOMPARE(::write(ends[1], message.constData(), size_t(message.size())), ssize_t(message.size()));
            QTRY_COMPARE(received.size(), message == "one" ? 1 : 2);
            QCOMPARE(received.last(), message);
        }
        // Nothing more waiting: no more calls.
        QTest::qWait(100);
        QCOMPARE(received.size(), 2);
        QCOMPARE(threads, QVector<QThread *>(2, QThread::currentThread()));
        // Stops watching before the descriptor goes.
        watch.reset();
        ::close(ends[0]);
        ::close(ends[1]);
    }

    // An object run by the thread is deleted when the thread is stopped,
    // and the thread runs again for the next one.
    void adoptedObjectsEndWithTheThread()
    {
        WatchThread thread("test");
        for (int round = 0; round < 2; ++round) {
            auto *object = new QObject;
            QPointer<QObject> guard(object);
            QThread *ranOn = nullptr;
            thread.adopt(object);
            QMetaObject::invokeMethod(object, [&ranOn] { ranOn = QThread::currentThread(); },
                                      Qt::BlockingQueuedConnection);
            QVERIFY(ranOn && ranOn != QThread::currentThread());
            thread.stop();
            QVERIFY(!guard);
        }
    }
};

// After the tests, the case of the program's end: the thread is stopped
// while the application object goes, when an ending thread delivers no
// events any more (deferred deletes included), and what it ran must still go.
int main(int argc, char *argv[])
{
    int result;
    bool deleted = false;
    WatchThread lastThread("last");
    {
        QCoreApplication app(argc, argv);
        WatchThreadTest test;
        result = QTest::qExec(&test, argc, argv);
        auto *object = new QObject;
        QObject::connect(object, &QObject::destroyed, [&deleted] { deleted = true; });
        lastThread.adopt(object);
    }
    lastThread.stop();
    if (!deleted) {
        std::fprintf(stderr, "FAIL! : an object run by a thread stopped after the application object is not deleted\n");
        return 1;
    }
    return result;
}

#include "tst_watchthread.moc"
