/*
 * Sends a message to the notification server over the session bus and falls back to the tray
 * balloon when no server is there or the call fails. notify returns before the server has
 * answered; the reply later supplies lastId, which the next call passes on so that the server
 * replaces the old message. The counter sent numbers the calls, so that replies and closing timers
 * of an earlier one can tell that they are outdated.
 */
#include "desktopnotifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/constants.h"
#include "app/logging.h"
#include "app/sessionbus.h"

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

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

bool trayShowsMessages(QSystemTrayIcon *tray)
{
    return tray && QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

void showTrayMessage(QSystemTrayIcon *tray, const QString &title, const QString &text, int timeoutMs)
{
    tray->showMessage(title, text, QSystemTrayIcon::Information, timeoutMs);
}

} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent)
    : QObject(parent)
    , icon(appIconPath)
{
    // QtDBus can put the structure into the hints map only once its type is registered.
    qDBusRegisterMetaType<NotificationImage>();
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
    // A query that fails yields false, the same as a missing server.
    return daemon && daemon->isServiceRegistered(service).value();
}

// True means that the message was handed on, not that it has been seen: an error from the server
// arrives only later, in the handler below.
bool DesktopNotifier::notify(const QString &title, const QString &text, int urgency, int timeoutMs)
{
    if (!serverAvailable()) {
        if (!trayShowsMessages(tray))
            return false;
        showTrayMessage(tray, title, text, timeoutMs);
        return true;
    }

    QVariantMap hints;
    // The protocol wants a single byte here, and uchar is the type QtDBus sends as one. Values
    // outside 0 to 2 are clamped, so 5 goes out as 2.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(qBound(0, urgency, 2))));
    const NotificationImage image = imageOf(icon);
    if (!image.data.isEmpty())
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(image));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kestrin-control"));

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // The arguments follow the fixed order of Notify. lastId is the notification to replace; its
    // starting value 0 asks for a new one.
    call << appTitle << lastId << QString() << title << text << QStringList() << hints << qint32(timeoutMs);

    // The reply comes back through the event loop: the server may take its
    // time, and the alert must not wait for it.
    const quint64 generation = ++sent;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // The texts are captured by value because the fallback runs after notify has returned. With
    // this as context, the handler is not called once the notifier is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, generation, title, text, timeoutMs] {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    qCWarning(lcAlerts).noquote() << "Desktop notification failed:" << reply.error().message();
                    if (trayShowsMessages(tray))
                        showTrayMessage(tray, title, text, timeoutMs);
                    return;
                }
                // If a second call goes out before the first reply, that reply carries 1 while
                // sent is 2, so it neither sets lastId nor starts a timer.
                if (generation != sent)
                    return;  // a newer notification has taken its place
                lastId = reply.value();
                emit notificationSent(lastId);
                if (timeoutMs > 0)
                    closeAfter(lastId, timeoutMs);
            });
    return true;
}

// Runs right after the reply was found current, so sent still belongs to this id. A later notify
// raises sent and disarms this timer, which matters because a replacement may keep the same id and
// would be closed too early.
void DesktopNotifier::closeAfter(uint id, int timeoutMs)
{
    const quint64 generation = sent;
    QTimer::singleShot(timeoutMs, this, [this, id, generation] {
        if (generation != sent || !sessionBusDaemon())
            return;
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            service, path, interface, QStringLiteral("CloseNotification")) << id);
    });
}
