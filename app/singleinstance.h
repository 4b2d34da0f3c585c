#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

#include "base/watchthread.h"

class QLocalServer;
class QWidget;

// One running copy per user. The first start holds a lock file in the
// user's runtime folder (or, where no lock can be made there, in the
// user's cache folder) and listens on a local socket beside it, on a
// thread of its own; a later start finds the lock held, asks the running
// copy over the socket to show its panel, and ends. A lock left by a copy
// that died (its process is gone) is taken over. Where no lock can be made
// in any of the places, the start refuses to run rather than risk a second
// copy. The running copy makes its lock and socket again if they are
// deleted.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // folder: where the lock and the socket live; empty for the user's
    // runtime folder, then the cache folder.
    explicit SingleInstance(const QString &folder = QString(), QObject *parent = nullptr);
    // The places to try, in order.
    explicit SingleInstance(const QStringList &folders, QObject *parent = nullptr);
    ~SingleInstance() override;

    // What a later start asks of the running copy: to show its panel, or
    // (a start with --hidden, such as the one at login) only to answer.
    enum Request { ShowPanel, KeepHidden };

    // True when this is the first copy; false when another copy runs: it
    // has answered the request (exitCode 0), or did not answer within
    // timeoutMs, or no lock could be made anywhere (exitCode 1, with a
    // message on standard error).
    bool claim(int timeoutMs = 10000, Request request = ShowPanel);
    int exitCode() const { return code; }

    // Shows, raises and activates the window whenever another start asks.
    void raiseOnRequest(QWidget *window);

    // The lock and the socket in use: after a successful claim those of
    // the place that holds the lock, before it those of the first place.
    QString lockPath() const { return places.at(placeInUse).lockName; }
    QString serverName() const { return places.at(placeInUse).serverName; }

    // How often the running copy looks at its lock and socket besides when
    // their folder changes.
    static constexpr int KeepIntervalMs = 10000;

signals:
    void activationRequested();

private:
    struct Place
    {
        QString folder;
        QString lockName;
        QString serverName;
    };

    bool listen();
    bool askRunningCopy(const QString &serverName, int timeoutMs, Request request);
    bool askAnyRunningCopy(int timeoutMs, Request request);
    // On the watching thread.
    void answer(QLocalServer *server);
    // Notes that a copy of this process holds the lock, or no longer does.
    static void holdHere(const QString &lockName, bool held);

    QVector<Place> places;
    int placeInUse = 0;
    std::unique_ptr<QLockFile> lockFile;
    int code = 0;
    // Declared last: it ends first, before the lock is let go.
    WatchThread watcher;
};
