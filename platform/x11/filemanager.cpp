#include "filemanager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include "base/logging.h"
#include "base/sessionbus.h"

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");

// The means in the order they are tried.
enum class Means { Bus, XdgOpen, GioOpen, None };

const char *nameOf(Means means)
{
    switch (means) {
    case Means::Bus: return "org.freedesktop.FileManager1";
    case Means::XdgOpen: return "xdg-open";
    case Means::GioOpen: return "gio open";
    case Means::None: break;
    }
    return nullptr;
}

Means after(Means means)
{
    return means == Means::None ? Means::None : Means(int(means) + 1);
}

// Caja (MATE 1.26) answers ShowFolders and opens no window; xdg-open has it
// open one.
bool busOpensNoWindow()
{
    return qgetenv("XDG_CURRENT_DESKTOP").toUpper().split(':').contains("MATE");
}

bool fileManagerOnBus()
{
    if (busOpensNoWindow())
        return false;
    const QDBusConnectionInterface *daemon = sessionBusDaemon();
    return daemon
        && (daemon->isServiceRegistered(service).value()
            || daemon->activatableServiceNames().value().contains(service));
}

// xdg-open may wait for the file manager it starts: a program still
// running when this one ends is left running, not killed with its
// QProcess, so the processes are kept here and never destroyed while
// they run.
QSet<QProcess *> &running()
{
    static QSet<QProcess *> processes;
    return processes;
}

Means tryFrom(Means first, QStringList failed);

void failedWith(Means means, const QString &why, QStringList failed)
{
    // The bus call's failure has its own line, with the error's text.
    if (means != Means::Bus)
        qCWarning(lcAlerts).noquote() << "File manager by" << nameOf(means) << "failed:" << why;
    failed << QStringLiteral("%1 (%2)").arg(QLatin1String(nameOf(means)), why);
    const Means next = tryFrom(after(means), failed);
    if (next != Means::None)
        qCDebug(lcAlerts).noquote() << "Window switch: file manager by" << nameOf(next);
}

bool callBus(const QStringList &failed)
{
    if (!fileManagerOnBus())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowFolders"));
    call << QStringList{QUrl::fromLocalFile(QDir::homePath()).toString()} << QString();
    // A file manager started on demand takes its time: the alert does not
    // wait for it.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, failed] {
        watcher->deleteLater();
        if (!watcher->isError())
            return;
        qCWarning(lcAlerts).noquote() << "File manager call failed:" << watcher->error().message();
        failedWith(Means::Bus, watcher->error().name(), failed);
    });
    return true;
}

bool startProgram(Means means, const QStringList &command, const QStringList &failed)
{
    const QString program = QStandardPaths::findExecutable(command.front());
    if (program.isEmpty())
        return false;
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(command.mid(1));
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running().insert(process);
    auto done = [process, means, failed](const QString &why) {
        running().remove(process);
        process->deleteLater();
        if (!why.isEmpty())
            failedWith(means, why, failed);
    };
    QObject::connect(process, &QProcess::errorOccurred, [process, done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(QStringLiteral("did not start: %1").arg(process->errorString()));
    });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     [done](int code, QProcess::ExitStatus status) {
                         if (status == QProcess::CrashExit)
                             done(QStringLiteral("crashed"));
                         else
                             done(code == 0 ? QString() : QStringLiteral("ended with code %1").arg(code));
                     });
    process->start();
    return true;
}

// Starts the first means from `first` on that is there; the means started,
// or None (said in the log when an earlier one failed) where none is left.
Means tryFrom(Means first, QStringList failed)
{
    const QString home = QDir::homePath();
    for (Means means = first; means != Means::None; means = after(means)) {
        bool started = false;
        switch (means) {
        case Means::Bus: started = callBus(failed); break;
        case Means::XdgOpen: started = startProgram(means, {QStringLiteral("xdg-open"), home}, failed); break;
        case Means::GioOpen:
            started = startProgram(means, {QStringLiteral("gio"), QStringLiteral("open"), home}, failed);
            break;
        case Means::None: break;
        }
        if (started)
            return means;
    }
    if (!failed.isEmpty())
        qCWarning(lcAlerts).noquote() << "Window switch: no file manager opened:" << failed.join(QStringLiteral("; "));
    return Means::None;
}

} // namespace

const char *openFileManagerOnHome()
{
    return nameOf(tryFrom(Means::Bus, {}));
}
