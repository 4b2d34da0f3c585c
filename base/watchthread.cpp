#include "watchthread.h"

#include <QSocketNotifier>

WatchThread::WatchThread(const char *name)
{
    thread.setObjectName(QString::fromLatin1(name));
}

WatchThread::~WatchThread()
{
    stop();
}

void WatchThread::adopt(QObject *object)
{
    adopted.append(object);
    object->moveToThread(&thread);
    if (!thread.isRunning())
        thread.start();
}

void WatchThread::stop()
{
    thread.quit();
    thread.wait();
    // Nothing runs on the thread any more, so what it ran goes from here. A
    // deferred delete on the ending thread would not do: an ending thread
    // delivers no events once the application object is gone, as it is at
    // the program's end for what the application object owns.
    for (const QPointer<QObject> &object : qAsConst(adopted))
        delete object.data();
    adopted.clear();
}

ReadableWatch::ReadableWatch(int descriptor, std::function<void()> callback, QObject *parent)
    : QObject(parent)
    , onReadable(std::move(callback))
    , watcher("descriptor watch")
{
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read);
    // Runs on the watching thread: nothing more is asked of the descriptor
    // until the callback has read it on this one. The notifier lives as
    // long as the watching thread, which ends only in the destructor.
    connect(notifier, &QSocketNotifier::activated, notifier, [this, notifier] {
        notifier->setEnabled(false);
        QMetaObject::invokeMethod(this, [this, notifier] {
            onReadable();
            QMetaObject::invokeMethod(notifier, [notifier] { notifier->setEnabled(true); },
                                      Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    });
    watcher.adopt(notifier);
}

ReadableWatch::~ReadableWatch()
{
    watcher.stop();
}
