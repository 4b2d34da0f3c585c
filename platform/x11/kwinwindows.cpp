#include "kwinwindows.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include "base/logging.h"
#include "base/platformchoice.h"
#include "base/sessionbus.h"

namespace {

const char *const objectPath = "/org/talvo/Kestrin/KWinWindows";
const char *const kwinService = "org.kde.KWin";

// Full screen as the test counts it: KWin's full-screen state, or a window
// kept above that covers the whole of its monitor.
const char *const scriptSource = R"js(
const watched = new Set();
function report() {
    const c = workspace.activeClient;
    let full = false;
    if (c) {
        const screen = workspace.clientArea(KWin.ScreenArea, c);
        const g = c.frameGeometry;
        full = c.fullScreen || (c.keepAbove && g.width >= screen.width && g.height >= screen.height);
    }
    callDBus("%1", "%2", "org.talvo.Kestrin.KWinWindows", "activeWindowChanged", full, c ? c.pid : 0);
}
function watch(c) {
    if (!c || watched.has(c.internalId.toString()))
        return;
    watched.add(c.internalId.toString());
    c.fullScreenChanged.connect(report);
    c.frameGeometryChanged.connect(report);
}
workspace.clientActivated.connect(function (c) { watch(c); report(); });
workspace.clientList().forEach(watch);
report();
)js";

QDBusMessage kwinCall(const char *path, const char *interface, const char *method, const QVariantList &args = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kwinService), QLatin1String(path),
                                                       QLatin1String(interface), QLatin1String(method));
    call.setArguments(args);
    // Blocks the caller for up to 5 s. Failure and timeout come back as an error message, so
    // success shows as the ReplyMessage type.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

// Every window the user works in (not docks, the desktop, notifications:
// the alert popup stays) minimised, Wayland and X11 alike.
const char *const minimiseSource = R"js(
workspace.clientList().forEach(function (c) {
    if ((c.normalWindow || c.dialog || c.utility) && c.minimizable && !c.minimized)
        c.minimized = true;
});
)js";

} // namespace

bool inPlasmaWaylandSession()
{
    // The variable can be a list such as ubuntu:KDE, hence contains() and not a comparison.
    if (!inWaylandSession() || !qgetenv("XDG_CURRENT_DESKTOP").toUpper().contains("KDE"))
        return false;
    QDBusConnectionInterface *daemon = sessionBusDaemon();
    return daemon && daemon->isServiceRegistered(QLatin1String(kwinService));
}

bool kwinMinimiseWindows()
{
    if (!inPlasmaWaylandSession())
        return false;
    static int runs = 0;
    auto *script = new QTemporaryFile(QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                                          .filePath(QStringLiteral("kestrin-kwin-XXXXXX.js")),
                                      QCoreApplication::instance());
    const QByteArray source(minimiseSource);
    if (!script->open() || script->write(source) != source.size() || !script->flush()) {
        delete script;
        return false;
    }
    const QString name = QStringLiteral("kestrin-control-minimise-%1-%2").arg(QCoreApplication::applicationPid()).arg(++runs);
    const QDBusMessage loaded = kwinCall("/Scripting", "org.kde.kwin.Scripting", "loadScript", {script->fileName(), name});
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().value(0).toInt() < 0) {
        qCWarning(lcAlerts) << "KWin did not load the script that minimises the windows:" << loaded.errorMessage();
        delete script;
        return false;
    }
    kwinCall("/Scripting", "org.kde.kwin.Scripting", "start");
    // It has run by the time start returns; it goes, with its file, a
    // little later all the same.
    QTimer::singleShot(2000, script, [script, name] {
        kwinCall("/Scripting", "org.kde.kwin.Scripting", "unloadScript", {name});
        script->deleteLater();
    });
    return true;
}

KWinWindows *KWinWindows::instance()
{
    static KWinWindows *watcher = nullptr;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt: a failure is final for this run, so later calls return null at
        // once instead of blocking on KWin again.
        tried = true;
        if (inPlasmaWaylandSession()) {
            watcher = new KWinWindows;
            if (!watcher->start()) {
                delete watcher;
                watcher = nullptr;
            }
        }
    }
    return watcher;
}

KWinWindows::KWinWindows()
    : QObject(QCoreApplication::instance()),
      script(QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                 .filePath(QStringLiteral("kestrin-kwin-XXXXXX.js")))
{
}

bool KWinWindows::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Exported before the script runs, because the script reports as soon as it starts.
    if (!bus.registerObject(QLatin1String(objectPath), this, QDBusConnection::ExportScriptableSlots))
        return false;
    // The unique bus name (such as :1.42) replaces %1, so the script calls back this very process.
    const QByteArray source =
        QString::fromLatin1(scriptSource).arg(bus.baseService(), QLatin1String(objectPath)).toUtf8();
    // KWin opens the file by name, so the text has to leave Qt's buffer before loadScript; a short
    // write counts as failure.
    if (!script.open() || script.write(source) != source.size() || !script.flush())
        return false;
    // The process id keeps two running instances apart; stop() unloads by this same name.
    pluginName = QStringLiteral("kestrin-control-%1").arg(QCoreApplication::applicationPid());
    const QDBusMessage loaded =
        kwinCall("/Scripting", "org.kde.kwin.Scripting", "loadScript", {script.fileName(), pluginName});
    // A reply can still be a refusal: a negative script id means not loaded.
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().value(0).toInt() < 0) {
        qCWarning(lcAlerts) << "KWin did not load the window script:" << loaded.errorMessage();
        return false;
    }
    // Runs the scripts loaded and not yet running: ours.
    kwinCall("/Scripting", "org.kde.kwin.Scripting", "start");
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &KWinWindows::stop);
    qCDebug(lcAlerts) << "Full-screen test: the active window as KWin reports it";
    return true;
}

void KWinWindows::stop()
{
    kwinCall("/Scripting", "org.kde.kwin.Scripting", "unloadScript", {pluginName});
}

// With no active window the script sends false and 0, which still counts as a report.
void KWinWindows::activeWindowChanged(bool isFullScreen, int windowPid)
{
    reported = true;
    fullScreen = isFullScreen;
    pid = windowPid;
}
