#include "desktopnotifier.h"

#include <algorithm>
#include <iterator>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "base/constants.h"
#include "base/logging.h"
#include "base/sessionbus.h"

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// With a StatusNotifierItem host, Qt's tray messages are notifications too.
const QString trayWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// The "image-data" hint of the notification protocol: raw RGBA rows,
// (iiibiiay).
struct NotificationImage
{
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

// The order of the fields is the wire format (iiibiiay), so this operator and the one below must
// list them alike.
QDBusArgument &operator<<(QDBusArgument &argument, const NotificationImage &image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha
             << image.bitsPerSample << image.channels << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, NotificationImage &image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha
        >> image.bitsPerSample >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specialises a Qt template and therefore has to stand outside the unnamed namespaces,
// before QVariant::fromValue first uses the type.
Q_DECLARE_METATYPE(NotificationImage)

namespace {

// Servers show pictures at about 48 pixels; 64 keeps them sharp at 1x and
// the message small.
constexpr int imageSide = 64;

// RGBA8888 fixes the byte order as red, green, blue, alpha on every machine, matching the defaults
// of 8 bits and 4 channels. A full 64 by 64 picture has rows of 256 bytes, 16384 in all. The bytes
// are copied, since picture ends with this function. An icon without a picture leaves data empty,
// and notify then omits the hint.
NotificationImage imageOf(const QIcon &icon)
{
    NotificationImage image;
    const QImage picture = icon.pixmap(imageSide, imageSide).toImage().convertToFormat(QImage::Format_RGBA8888);
    if (picture.isNull())
        return image;
    image.width = picture.width();
    image.height = picture.height();
    image.rowStride = picture.bytesPerLine();
    image.data = QByteArray(reinterpret_cast<const char *>(picture.constBits()), int(picture.sizeInBytes()));
    return image;
}

// Does the tray draw Qt's own message balloon (an XEmbed tray)? A
// StatusNotifierItem tray hands Qt's messages to the notification server,
// so without a server they show nowhere.
bool trayDrawsBalloon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return false;
    const QDBusConnectionInterface *daemon = sessionBusDaemon();
    return !daemon || !daemon->isServiceRegistered(trayWatcher).value();
}

bool trayShowsMessages(QSystemTrayIcon *tray)
{
    return tray && trayDrawsBalloon();
}

void showTrayMessage(QSystemTrayIcon *tray, const QString &title, const QString &text, int timeoutMs)
{
    tray->showMessage(title, text, QSystemTrayIcon::Information, timeoutMs);
}

// Says a line once per run.
void sayOnce(bool &said, const char *line)
{
    if (said)
        return;
    said = true;
    qCWarning(lcAlerts).noquote() << line;
}

// The notification server's name, asked when the program starts and again
// whenever a server takes org.freedesktop.Notifications (one started on
// demand does so at each start).
class ServerName : public QObject
{
public:
    static ServerName *instance()
    {
        static QPointer<ServerName> watch;
        if (!watch && QCoreApplication::instance() && sessionBusDaemon())
            watch = new ServerName(QCoreApplication::instance());
        return watch;
    }

    QString name;  // empty until the server has said it

private:
    explicit ServerName(QObject *parent)
        : QObject(parent)
        , watcher(service, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForRegistration)
    {
        connect(&watcher, &QDBusServiceWatcher::serviceRegistered, this, &ServerName::ask);
        if (DesktopNotifier::serverAvailable())
            ask();
    }

    void ask()
    {
        const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                                 QStringLiteral("GetServerInformation"));
        auto *reply = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
        connect(reply, &QDBusPendingCallWatcher::finished, this, [this, reply] {
            reply->deleteLater();
            const QDBusMessage answer = reply->reply();
            if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
                name = answer.arguments().constFirst().toString();
            else
                qCWarning(lcAlerts).noquote() << "The notification server gave no name:" << answer.errorMessage();
        });
    }

    QDBusServiceWatcher watcher;
};

// Seen to show a critical notification over a full-screen window: Xfce's,
// Plasma's, GNOME Shell's and LXQt's servers.
const char *const showsOverFullScreen[] = {"Xfce Notify Daemon", "Plasma", "gnome-shell", "lxqt-notificationd"};
// Seen not to: Cinnamon's (shows nothing while the window is up), mako
// (draws under it) and MATE's ("Notification Daemon": takes the
// notification and never maps its window).
const char *const hiddenOverFullScreen[] = {"cinnamon", "mako", "Notification Daemon"};

template <std::size_t N>
bool named(const QString &name, const char *const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return name == QLatin1String(n); });
}

} // namespace

FullScreenWarning chooseFullScreenWarning(bool server, const QString &serverName, bool trayBalloon)
{
    const QString popupToo = QStringLiteral("the notification of \"%1\" and the popup above the window: ").arg(serverName);
    if (server && named(serverName, showsOverFullScreen))
        return {true, false,
                QStringLiteral("the notification of \"%1\", which shows critical notifications there").arg(serverName)};
    if (server && named(serverName, hiddenOverFullScreen))
        return {true, true, popupToo + QStringLiteral("that server does not show notifications there")};
    if (server && !serverName.isEmpty())
        return {true, true, popupToo + QStringLiteral("that server is not known to show notifications there")};
    if (server)
        return {true, true,
                QStringLiteral("the desktop notification and the popup above the window: "
                               "the notification server has not said its name")};
    if (trayBalloon)
        return {true, false, QStringLiteral("the tray's message balloon: there is no notification server")};
    return {false, true,
            QStringLiteral("the popup above the window: there is no notification server, "
                           "and the tray shows no messages")};
}

DesktopNotifier::DesktopNotifier(QObject *parent)
    : QObject(parent)
{
    qDBusRegisterMetaType<NotificationImage>();
    // The server's name is asked from the start, so it is known by the
    // first alert over a full-screen window.
    ServerName::instance();
}

void DesktopNotifier::setIcon(const QIcon &newIcon)
{
    icon = newIcon;
}

void DesktopNotifier::setTrayIcon(QSystemTrayIcon *newTray)
{
    tray = newTray;
}

bool DesktopNotifier::serverAvailable()
{
    const QDBusConnectionInterface *daemon = sessionBusDaemon();
    if (!daemon)
        return false;
    return daemon->isServiceRegistered(service).value()
        || daemon->activatableServiceNames().value().contains(service);
}

FullScreenWarning DesktopNotifier::fullScreenWarning()
{
    const ServerName *server = ServerName::instance();
    const FullScreenWarning warning =
        chooseFullScreenWarning(serverAvailable(), server ? server->name : QString(), trayDrawsBalloon());
    static QString said;
    if (warning.why != said) {
        said = warning.why;
        qCInfo(lcAlerts).noquote() << "Over a full-screen window the warning is" << warning.why;
    }
    return warning;
}

bool DesktopNotifier::notify(const QString &title, const QString &text, int urgency, int timeoutMs)
{
    if (!serverAvailable()) {
        static bool saidTray = false;
        static bool saidNothing = false;
        if (!trayShowsMessages(tray)) {
            sayOnce(saidNothing, "No notification server on the session bus and no tray that shows messages:"
                                 " desktop notifications cannot be shown");
            return false;
        }
        sayOnce(saidTray, "No notification server on the session bus (none owns or starts"
                          " org.freedesktop.Notifications): messages go to the tray's own balloon");
        showTrayMessage(tray, title, text, timeoutMs);
        return true;
    }

    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(qBound(0, urgency, 2))));
    // The program's eye unless another icon was set, decoded for the first
    // message rather than at the start.
    if (icon.isNull())
        icon = QIcon(appIconPath);
    const NotificationImage image = imageOf(icon);
    if (!image.data.isEmpty())
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(image));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kestrin-control"));

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    call << appTitle << lastId << QString() << title << text << QStringList() << hints << qint32(timeoutMs);
    sentReplaces = lastId;

    // The reply comes back through the event loop: the server may take its
    // time, and the alert must not wait for it.
    const quint64 generation = ++sent;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, generation, title, text, timeoutMs] {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    const bool toTray = generation == sent && generation > withdrawn && trayShowsMessages(tray);
                    qCWarning(lcAlerts).noquote() << "Desktop notification failed:" << reply.error().message()
                                                  << (toTray ? "(shown as the tray's balloon instead)" : "");
                    if (toTray)
                        showTrayMessage(tray, title, text, timeoutMs);
                    return;
                }
                if (generation != sent || generation <= withdrawn) {
                    // Withdrawn before the server answered, or a newer
                    // notification has taken its place without replacing
                    // it: it goes, so that one at most is up.
                    if (generation <= withdrawn || reply.value() != sentReplaces)
                        close(reply.value(), false);
                    return;
                }
                lastId = reply.value();
                emit notificationSent(lastId);
                if (timeoutMs > 0)
                    closeAfter(lastId, timeoutMs);
            });
    return true;
}

void DesktopNotifier::closeAfter(uint id, int timeoutMs)
{
    const quint64 generation = sent;
    QTimer::singleShot(timeoutMs, this, [this, id, generation] {
        if (generation != sent || generation <= withdrawn)
            return;
        close(id, false);
    });
}

void DesktopNotifier::withdraw(bool wait)
{
    withdrawn = sent;
    const uint id = lastId;
    lastId = 0;
    if (id != 0)
        close(id, wait);
}

void DesktopNotifier::close(uint id, bool wait)
{
    if (id == 0 || !sessionBusDaemon())
        return;
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                             QStringLiteral("CloseNotification")) << id;
    // At the end of the program an asynchronous call might never leave.
    constexpr int quitWaitMs = 2000;
    if (wait)
        QDBusConnection::sessionBus().call(call, QDBus::Block, quitWaitMs);
    else
        QDBusConnection::sessionBus().asyncCall(call);
}
