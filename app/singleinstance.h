#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include "app/watchthread.h"

class QLocalServer;
class QWidget;

// One running copy per user. The first start holds a lock file in the
// user's runtime folder and listens on a local socket beside it, on a
// thread of its own; a later start finds the lock held, asks the running
// copy over the socket to show its panel, and ends. A lock left by a copy
// that died (its process is gone) is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // folder: where the lock and the socket live; empty for the user's
    // runtime folder.
    explicit SingleInstance(const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // What a later start asks of the running copy: to show its panel, or
    // (a start with --hidden, such as the one at login) only to answer.
    enum Request { ShowPanel, KeepHidden };

    // True when this is the first copy (or the lock cannot be had at all,
    // so the program runs on as before); false when another copy runs: it
    // has answered the request (exitCode 0), or did not answer within
    // timeoutMs (exitCode 1).
    bool claim(int timeoutMs = 10000, Request request = ShowPanel);
    int exitCode() const { return code; }

    // Shows, raises and activates the window whenever another start asks.
    void raiseOnRequest(QWidget *window);

    QString lockPath() const { return lockName; }
    QString serverName() const { return name; }

signals:
    void activationRequested();

private:
    bool listen();
    bool askRunningCopy(int timeoutMs, Request request);
    // On the watching thread.
    void answer(QLocalServer *server);

    QString name;
    QString lockName;
    QLockFile lockFile;
    int code = 0;
    // Declared last: it ends first, before the lock is let go.
    WatchThread watcher;
};
