#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QVector>

#include <functional>

// A thread of its own for descriptors that rarely have anything to say:
// another start knocking on the single-instance socket, a USB device
// arriving. The main thread's event loop wakes a hundred times a second
// for the poll clock and asks the kernel about every descriptor it
// watches on every wake; watched from here they cost nothing until
// something arrives.
class WatchThread
{
public:
    explicit WatchThread(const char *name);
    // Same as stop().
    ~WatchThread();

    // Moves object (which has no parent) into the thread, started with the
    // first one. It is deleted when the thread is stopped.
    void adopt(QObject *object);

    // Ends the thread, waits for it and deletes what it ran. A later
    // adopt() starts it again.
    void stop();

private:
    QThread thread;
    QVector<QPointer<QObject>> adopted;
};

// Calls back on the thread it was made in whenever a descriptor has data to
// read, while the waiting happens on a WatchThread. The callback is to read
// what is waiting; the descriptor is watched again once it returns.
class ReadableWatch : public QObject
{
public:
    ReadableWatch(int descriptor, std::function<void()> onReadable, QObject *parent = nullptr);
    // Stops watching before the descriptor may be closed.
    ~ReadableWatch() override;

private:
    std::function<void()> onReadable;
    WatchThread watcher;
};
