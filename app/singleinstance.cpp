#include "singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/logging.h"

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");
const QByteArray shownAnswer = QByteArrayLiteral("shown\n");
const QByteArray hiddenRequest = QByteArrayLiteral("hidden\n");
const QByteArray runningAnswer = QByteArrayLiteral("running\n");
const int longestRequest = qMax(showRequest.size(), hiddenRequest.size());

// Per user: XDG_RUNTIME_DIR on Linux (created 0700 by Qt when it falls back
// to a folder of its own), the local application data on Windows; then the
// user's cache folder, for when no lock can be made in the first.
QStringList defaultFolders()
{
    QStringList folders;
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::RuntimeLocation, QStandardPaths::GenericCacheLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

QString socketName(const QString &folder)
{
#ifdef Q_OS_WIN
    // Pipe names are machine-wide: the user's name keeps them apart.
    Q_UNUSED(folder)
    return QStringLiteral("kestrin-control-") + qEnvironmentVariable("USERNAME");
#else
    return folder + QStringLiteral("/kestrin-control.socket");
#endif
}

#ifdef Q_OS_UNIX

// Which file a name stands for, to tell a file made again from the one we made.
struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
    bool exists = false;
    bool operator==(const FileId &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode;
    }
    bool operator!=(const FileId &other) const { return !(*this == other); }
};

FileId fileId(const QString &path)
{
    FileId id;
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        id.exists = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
    }
    return id;
}

// Makes the lock file again where it was deleted while this copy holds it:
// a fresh lock of this process under a name of its own, linked to the lock's
// name only if nothing is there (link never replaces a file), so a copy that
// took the name meanwhile keeps it.
bool remakeLock(const QString &lockName)
{
    const QString spare = lockName + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid());
    QFile::remove(spare);
    QLockFile fresh(spare);
    fresh.setStaleLockTime(0);
    if (!fresh.tryLock(0))
        return false;
    const bool linked = ::link(QFile::encodeName(spare).constData(), QFile::encodeName(lockName).constData()) == 0;
    fresh.unlock();  // removes the spare name only
    return linked;
}

// On the watching thread: looks at the lock and the socket whenever their
// folder changes (and now and then besides, for a folder that was itself
// removed), and makes again whichever is gone.
class InstanceKeeper : public QObject
{
public:
    InstanceKeeper(QLocalServer *s, const QString &f, const QString &lock)
        : server(s)
        , folder(f)
        , lockName(lock)
        , lockId(fileId(lock))
        , socketId(fileId(s->fullServerName()))
    {
    }

    // Once on the watching thread.
    void start()
    {
        folderWatch = new QFileSystemWatcher(this);
        connect(folderWatch, &QFileSystemWatcher::directoryChanged, this, &InstanceKeeper::check);
        folderWatch->addPath(folder);
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &InstanceKeeper::check);
        timer->start(SingleInstance::KeepIntervalMs);
        // The timer stops on its own thread, as the thread ends: the keeper
        // itself is deleted from another once it has.
        connect(QThread::currentThread(), &QThread::finished, this, [this] { timer->stop(); },
                Qt::DirectConnection);
        check();
    }

    void check()
    {
        if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!folderWatch->directories().contains(folder))
            folderWatch->addPath(folder);
        keepLock();
        keepSocket();
    }

private:
    void keepLock()
    {
        FileId now = fileId(lockName);
        if (now == lockId)
            return;
        if (!now.exists) {
            if (!remakeLock(lockName))
                return;  // tried again at the next change or look
            qCWarning(lcApp).noquote() << "single instance lock was deleted; made again:" << lockName;
            lockId = fileId(lockName);
            return;
        }
        // Another file under the name: ours if it names this process.
        qint64 pid = 0;
        QString host, app;
        QLockFile(lockName).getLockInfo(&pid, &host, &app);
        if (pid == QCoreApplication::applicationPid()) {
            lockId = now;
        } else if (!otherLockTold) {
            otherLockTold = true;
            qCWarning(lcApp).noquote() << "single instance lock" << lockName << "now names process" << pid;
        }
    }

    void keepSocket()
    {
        if (!server)
            return;
        const QString name = server->fullServerName().isEmpty() ? socketPath() : server->fullServerName();
        if (server->isListening() && fileId(name) == socketId)
            return;
        // Gone or replaced: the lock is ours, so the name is too.
        server->close();
        QLocalServer::removeServer(name);
        if (!server->listen(name))
            return;
        socketId = fileId(server->fullServerName());
        qCWarning(lcApp).noquote() << "single instance socket was lost; listening again:" << name;
    }

    QString socketPath() const { return socketName(folder); }

    QPointer<QLocalServer> server;
    QString folder;
    QString lockName;
    FileId lockId;
    FileId socketId;
    QFileSystemWatcher *folderWatch = nullptr;
    QTimer *timer = nullptr;
    bool otherLockTold = false;
};

#endif

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : SingleInstance(folder.isEmpty() ? defaultFolders() : QStringList{folder}, parent)
{
}

SingleInstance::SingleInstance(const QStringList &folders, QObject *parent)
    : QObject(parent)
    , watcher("single instance")
{
    for (const QString &folder : folders)
        places.push_back({folder, folder + QStringLiteral("/kestrin-control.lock"), socketName(folder)});
    if (places.isEmpty())
        places.push_back({QString(), QString(), QString()});
}

// The watching thread ends with the object; the server closes as it does.
SingleInstance::~SingleInstance()
{
    if (lockFile)
        holdHere(lockPath(), false);
}

namespace {

// The locks that the copies of this process hold (a test runs several).
QMutex heldHereMutex;
QSet<QString> heldHere;

} // namespace

void SingleInstance::holdHere(const QString &lockName, bool held)
{
    QMutexLocker locker(&heldHereMutex);
    if (held)
        heldHere.insert(lockName);
    else
        heldHere.remove(lockName);
}

// A copy that died left its lock behind with a process id that this very
// process has now (Windows gives ids out again, Wine soon and often): taken
// for a running copy, it would keep every start from running. Unless a copy
// in this process holds it, the lock is stale.
static bool removeLockOfThisProcessId(QLockFile &lock, const QString &lockName)
{
    qint64 pid = 0;
    QString host, app;
    if (lock.error() != QLockFile::LockFailedError || !lock.getLockInfo(&pid, &host, &app)
        || pid != QCoreApplication::applicationPid() || (!host.isEmpty() && host != QSysInfo::machineHostName()))
        return false;
    QMutexLocker locker(&heldHereMutex);
    return !heldHere.contains(lockName) && lock.removeStaleLockFile();
}

bool SingleInstance::claim(int timeoutMs, Request request)
{
    // The copy holding the lock may be just starting (not listening yet)
    // or just ending (lock not yet released): try both until the deadline.
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] { return int(qMax<qint64>(0, deadline.remainingTime())); };
    QStringList failures;
    forever {
        bool heldElsewhere = false;
        failures.clear();
        for (int i = 0; i < places.size() && !heldElsewhere; ++i) {
            const Place &place = places.at(i);
            if (place.lockName.isEmpty())
                continue;
            QDir().mkpath(place.folder);
            auto lock = std::make_unique<QLockFile>(place.lockName);
            // A lock counts as stale only when its process is gone, however
            // long the running copy has held it.
            lock->setStaleLockTime(0);
            bool locked = lock->tryLock(0);
            if (!locked && removeLockOfThisProcessId(*lock, place.lockName))
                locked = lock->tryLock(0);
            if (locked) {
                // A copy may run whose lock was deleted, or that holds its
                // lock in another place: it answers on its socket.
                if (askAnyRunningCopy(qMin(remaining(), 2000), request)) {
                    code = 0;
                    return false;
                }
                placeInUse = i;
                lockFile = std::move(lock);
                holdHere(place.lockName, true);
                listen();
                return true;
            }
            if (lock->error() == QLockFile::LockFailedError) {
                heldElsewhere = true;
                placeInUse = i;  // named if it does not answer
                if (askRunningCopy(place.serverName, remaining(), request)) {
                    code = 0;
                    return false;
                }
                break;
            }
            qCWarning(lcApp).noquote() << "single instance lock fail:" << place.lockName << "error" << lock->error();
            failures << QDir::toNativeSeparators(place.lockName);
        }
        if (!heldElsewhere) {
            // Running without a lock could make a second copy.
            std::fprintf(stderr, "kestrin-control: no lock can be made (%s), so another copy could not be told: "
                                 "not starting\n",
                         qPrintable(failures.isEmpty() ? QStringLiteral("no folder for it") : failures.join(", ")));
            code = 1;
            return false;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(100);
    }
    std::fprintf(stderr, "kestrin-control: another copy holds %s but does not answer\n",
                 qPrintable(QDir::toNativeSeparators(lockPath())));
    code = 1;
    return false;
}

bool SingleInstance::listen()
{
    const Place &place = places.at(placeInUse);
    auto *server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket left here belongs to a copy that died.
    QLocalServer::removeServer(place.serverName);
    const bool listening = server->listen(place.serverName);
    if (!listening)
        qCWarning(lcApp).noquote() << "single instance listen fail:" << place.serverName << server->errorString();
    // Later starts are answered on the watching thread.
    connect(server, &QLocalServer::newConnection, server, [this, server] { answer(server); });
#ifdef Q_OS_UNIX
    // The lock or the socket may be deleted while this copy runs (a
    // cleaner of the runtime folder, a user): they are made again, and a
    // socket that could not be made now is tried again.
    auto *keeper = new InstanceKeeper(server, place.folder, place.lockName);
    watcher.adopt(server);
    watcher.adopt(keeper);
    QMetaObject::invokeMethod(keeper, [keeper] { keeper->start(); });
#else
    if (!listening) {
        delete server;
        return false;
    }
    watcher.adopt(server);
#endif
    return listening;
}

namespace {

void reply(QLocalSocket *socket, const QByteArray &answer)
{
    if (!answer.isEmpty()) {
        socket->write(answer);
        socket->flush();
    }
    socket->disconnectFromServer();
}

} // namespace

void SingleInstance::answer(QLocalServer *server)
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, server, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > longestRequest)
                    socket->abort();
                return;
            }
            // One request per connection.
            QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
            const QByteArray line = socket->readLine(longestRequest + 1);
            if (line != showRequest) {
                reply(socket, line == hiddenRequest ? runningAnswer : QByteArray());
                return;
            }
            // The later start hears "shown" once the request has been
            // handed on, on this object's thread. The guard is read only
            // on the watching thread, where the socket lives.
            const QPointer<QLocalSocket> asking(socket);
            QMetaObject::invokeMethod(this, [this, server, asking] {
                emit activationRequested();
                QMetaObject::invokeMethod(server, [asking] {
                    if (asking)
                        reply(asking, shownAnswer);
                });
            });
        });
    }
}

bool SingleInstance::askAnyRunningCopy(int timeoutMs, Request request)
{
    QStringList asked;
    for (const Place &place : qAsConst(places)) {
        if (place.serverName.isEmpty() || asked.contains(place.serverName))
            continue;
        asked << place.serverName;
        if (askRunningCopy(place.serverName, timeoutMs, request))
            return true;
    }
    return false;
}

bool SingleInstance::askRunningCopy(const QString &serverName, int timeoutMs, Request request)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(qMin(timeoutMs, 1000)))
        return false;
    socket.write(request == ShowPanel ? showRequest : hiddenRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    QDeadlineTimer deadline(timeoutMs);
    while (!reply.contains('\n') && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        reply += socket.readAll();
    return reply == (request == ShowPanel ? shownAnswer : runningAnswer);
}

void SingleInstance::raiseOnRequest(QWidget *window)
{
    connect(this, &SingleInstance::activationRequested, window, [window] {
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
}
