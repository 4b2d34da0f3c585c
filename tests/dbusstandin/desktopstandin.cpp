/*
 * Answers desktop D-Bus calls by turning them into lines of text in a shared DesktopCallLog. The
 * notification and file manager objects hold a pointer to a log they do not own, so it must
 * outlive them. A call arrives at an exported slot, which formats its arguments and passes the
 * line to add(). The register functions at the end put an object on a connection, after which
 * calls can reach it.
 */
#include "desktopstandin.h"

#include <QDBusArgument>
#include <QFile>

DesktopCallLog::DesktopCallLog(const QString &logFile, QObject *parent)
    : QObject(parent)
    , logFile(logFile)
{
}

void DesktopCallLog::add(const QString &line)
{
    // The line is stored and the file closed again before the signal goes out, so a listener finds
    // the call already in both.
    calls << line;
    if (!logFile.isEmpty()) {
        QFile file(logFile);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(line.toUtf8() + '\n');
    }
    emit called(line);
}

namespace {

// The size of an "image-data" hint, (iiibiiay), as WxH; "none" without one,
// "bad" when it is not that structure or its data is short.
QString imageSize(const QVariantMap &hints)
{
    const auto found = hints.constFind(QStringLiteral("image-data"));
    if (found == hints.constEnd())
        return QStringLiteral("none");
    // Qt leaves a structure inside a variant map undecoded, as a QDBusArgument, so its signature
    // can be checked before any field is read.
    if (!found->canConvert<QDBusArgument>())
        return QStringLiteral("bad");
    const QDBusArgument argument = found->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(iiibiiay)"))
        return QStringLiteral("bad");
    int width = 0, height = 0, rowStride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray data;
    argument.beginStructure();
    argument >> width >> height >> rowStride >> alpha >> bits >> channels >> data;
    argument.endStructure();
    // The last row needs only its pixels, not the full stride. For 64x64 with 4 channels and a
    // stride of 256 that is 256 * 63 + 64 * 4 = 16384 bytes.
    if (width <= 0 || height <= 0 || data.size() < rowStride * (height - 1) + width * channels)
        return QStringLiteral("bad");
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

} // namespace

NotificationStandIn::NotificationStandIn(DesktopCallLog *log, QObject *parent)
    : QObject(parent)
    , log(log)
{
}

uint NotificationStandIn::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                 const QString &summary, const QString &body, const QStringList &,
                                 const QVariantMap &hints, int timeout)
{
    // An absent urgency is logged as "none", which keeps it apart from an urgency of 0.
    const QVariant urgency = hints.value(QStringLiteral("urgency"));
    log->add(QStringLiteral("Notify app=%1 replaces=%2 icon=%3 summary=%4 body=%5 urgency=%6 timeout=%7 image=%8")
                 .arg(appName)
                 .arg(replacesId)
                 .arg(appIcon.isEmpty() ? QStringLiteral("none") : appIcon, summary, body,
                      urgency.isValid() ? QString::number(urgency.toUInt()) : QStringLiteral("none"))
                 .arg(timeout)
                 .arg(imageSize(hints)));
    // A replacement keeps its id and uses up no new one: calls replacing 0, 1 and 0 return 1, 1
    // and 2. New ids start at 1, as 0 means there is nothing to replace.
    return replacesId != 0 ? replacesId : ++lastId;
}

void NotificationStandIn::CloseNotification(uint id)
{
    log->add(QStringLiteral("CloseNotification %1").arg(id));
}

// Adds no line to the log, nor does GetServerInformation(), so such queries do not disturb a test
// that counts calls.
QStringList NotificationStandIn::GetCapabilities()
{
    return {QStringLiteral("body")};
}

// Qt D-Bus sends the return value first and then the reference parameters, so the reply is name,
// vendor, version, specification version.
QString NotificationStandIn::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Kestrin tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return serverName;
}

FileManagerStandIn::FileManagerStandIn(DesktopCallLog *log, QObject *parent)
    : QObject(parent)
    , log(log)
{
}

void FileManagerStandIn::ShowFolders(const QStringList &uris, const QString &)
{
    log->add(QStringLiteral("ShowFolders ") + uris.join(QLatin1Char(',')));
}

void FileManagerStandIn::ShowItems(const QStringList &uris, const QString &)
{
    log->add(QStringLiteral("ShowItems ") + uris.join(QLatin1Char(',')));
}

void FileManagerStandIn::ShowItemProperties(const QStringList &uris, const QString &)
{
    log->add(QStringLiteral("ShowItemProperties ") + uris.join(QLatin1Char(',')));
}

namespace {

bool registerStandIn(QDBusConnection connection, const QString &service, const QString &path, QObject *server)
{
    // The object comes first, so a client that sees the name appear can call it at once. If that
    // fails, the name is not requested.
    return connection.registerObject(path, server, QDBusConnection::ExportAllSlots)
        && connection.registerService(service);
}

} // namespace

bool registerNotificationStandIn(QDBusConnection connection, NotificationStandIn *server)
{
    return registerStandIn(connection, QStringLiteral("org.freedesktop.Notifications"),
                           QStringLiteral("/org/freedesktop/Notifications"), server);
}

bool registerFileManagerStandIn(QDBusConnection connection, FileManagerStandIn *server)
{
    return registerStandIn(connection, QStringLiteral("org.freedesktop.FileManager1"),
                           QStringLiteral("/org/freedesktop/FileManager1"), server);
}
