/*
 * Asks a file manager over the session bus to show the home folder, or starts xdg-open where the
 * bus offers none. The bus call does not block, so the returned name tells which means was chosen,
 * not that a window opened. An error reply arrives later through the event loop.
 */
#include "filemanager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "app/logging.h"
#include "app/sessionbus.h"

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");

bool fileManagerOnBus()
{
    const QDBusConnectionInterface *daemon = sessionBusDaemon();
    // A service that is not running still counts if the bus can start it; a null daemon counts as
    // no file manager.
    return daemon
        && (daemon->isServiceRegistered(service).value()
            || daemon->activatableServiceNames().value().contains(service));
}

bool startXdgOpen()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !program.isEmpty() && QProcess::startDetached(program, {QDir::homePath()});
}

} // namespace

const char *openFileManagerOnHome()
{
    if (fileManagerOnBus()) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           service, QStringLiteral("ShowFolders"));
        call << QStringList{QUrl::fromLocalFile(QDir::homePath()).toString()} << QString();
        // A file manager started on demand takes its time: the alert does
        // not wait for it.
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher] {
            watcher->deleteLater();
            if (!watcher->isError())
                return;
            qCWarning(lcAlerts).noquote() << "File manager call failed:" << watcher->error().message();
            if (startXdgOpen())
                qCDebug(lcAlerts) << "Window switch: file manager by xdg-open";
        });
        return "org.freedesktop.FileManager1";
    }
    return startXdgOpen() ? "xdg-open" : nullptr;
}
