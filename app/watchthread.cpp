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
    QObject::connect(&thread, &QThread::finished, object, &QObject::deleteLater);
    object->moveToThread(&thread);
    if (!thread.isRunning())
        thread.start();
}

void WatchThread::stop()
{
    thread.quit();
    thread.wait();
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
