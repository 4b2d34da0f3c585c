#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

// One running copy per user. The first start holds a lock file in the
// user's runtime folder and listens on a local socket beside it; a later
// start finds the lock held, asks the running copy over the socket to show
// its panel, and ends. A lock left by a copy that died (its process is
// gone) is taken over.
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
    void answer();

    QString name;
    QString lockName;
    QLockFile lockFile;
    QLocalServer *server = nullptr;
    int code = 0;
};
