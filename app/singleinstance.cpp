#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <cstdio>

#include "app/logging.h"

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");
const QByteArray shownAnswer = QByteArrayLiteral("shown\n");
const QByteArray hiddenRequest = QByteArrayLiteral("hidden\n");
const QByteArray runningAnswer = QByteArrayLiteral("running\n");
const int longestRequest = qMax(showRequest.size(), hiddenRequest.size());

QString instanceFolder(const QString &folder)
{
    if (!folder.isEmpty())
        return folder;
    // Per user: XDG_RUNTIME_DIR on Linux (created 0700 by Qt when it falls
    // back to a folder of its own), the local application data on Windows.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return runtime;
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

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , name(socketName(instanceFolder(folder)))
    , lockName(instanceFolder(folder) + QStringLiteral("/kestrin-control.lock"))
    , lockFile(lockName)
    , watcher("single instance")
{
    // A lock counts as stale only when its process is gone, however long
    // the running copy has held it.
    lockFile.setStaleLockTime(0);
}

// The watching thread ends with the object; the server closes as it does.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(int timeoutMs, Request request)
{
    QDir().mkpath(QFileInfo(lockName).path());
    // The copy holding the lock may be just starting (not listening yet)
    // or just ending (lock not yet released): try both until the deadline.
    const QDeadlineTimer deadline(timeoutMs);
    forever {
        if (lockFile.tryLock(0)) {
            listen();
            return true;
        }
        if (lockFile.error() != QLockFile::LockFailedError) {
            qCWarning(lcApp).noquote() << "single instance lock fail:" << lockName
                                     << "error" << lockFile.error();
            return true;
        }
        if (askRunningCopy(int(qMax<qint64>(0, deadline.remainingTime())), request)) {
            code = 0;
            return false;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(100);
    }
    std::fprintf(stderr, "kestrin-control: another copy holds %s but does not answer\n",
                 qPrintable(QDir::toNativeSeparators(lockName)));
    code = 1;
    return false;
}

bool SingleInstance::listen()
{
    auto *server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket left here belongs to a copy that died.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        qCWarning(lcApp).noquote() << "single instance listen fail:" << name << server->errorString();
        delete server;
        return false;
    }
    // Later starts are answered on the watching thread.
    connect(server, &QLocalServer::newConnection, server, [this, server] { answer(server); });
    watcher.adopt(server);
    return true;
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

bool SingleInstance::askRunningCopy(int timeoutMs, Request request)
{
    QLocalSocket socket;
    socket.connectToServer(name);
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
