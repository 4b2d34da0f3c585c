#pragma once

// Stand-ins for the desktop services the program asks over the session
// bus: a notification server (org.freedesktop.Notifications) and a file
// manager (org.freedesktop.FileManager1). Each call becomes one line of
// text, kept in calls and, when a log file is given, appended to it, so a
// unit test or a desktop test can see exactly what the program asked.
//
// Lines:
//   Notify app=APP replaces=N icon=ICON summary=TITLE body=TEXT urgency=U timeout=MS image=WxH
//   CloseNotification N
//   ShowFolders URI[,URI...]

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DesktopCallLog : public QObject
{
    Q_OBJECT

public:
    explicit DesktopCallLog(const QString &logFile = QString(), QObject *parent = nullptr);
    void add(const QString &line);

    QStringList calls;

signals:
    void called(const QString &line);

private:
    QString logFile;
};

class NotificationStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NotificationStandIn(DesktopCallLog *log, QObject *parent = nullptr);

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

public:
    // The name GetServerInformation gives, as a desktop's server does.
    QString serverName = QStringLiteral("kestrin-desktop-standin");

private:
    DesktopCallLog *log;
    uint lastId = 0;
};

class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FileManagerStandIn(DesktopCallLog *log, QObject *parent = nullptr);

public slots:
    void ShowFolders(const QStringList &uris, const QString &startupId);
    void ShowItems(const QStringList &uris, const QString &startupId);
    void ShowItemProperties(const QStringList &uris, const QString &startupId);

private:
    DesktopCallLog *log;
};

// Registers a stand-in on the connection under its service name; false when
// the name or the object could not be taken.
bool registerNotificationStandIn(QDBusConnection connection, NotificationStandIn *server);
bool registerFileManagerStandIn(QDBusConnection connection, FileManagerStandIn *server);
