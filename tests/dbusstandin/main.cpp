// kestrin-desktop-standin: takes the notification server's and the file
// manager's names on the session bus and logs every call to them, one line
// each, for the desktop tests.
//
//   kestrin-desktop-standin [--notifications] [--server-name NAME] [--file-manager] [--log FILE]
//
// NAME is the notification server's name in GetServerInformation, as a
// desktop's own server gives it ("Xfce Notify Daemon", "cinnamon").
//
// Prints "ready" once the names are owned.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

#include <cstdio>

#include "desktopstandin.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption notifications(QStringLiteral("notifications"),
                                           QStringLiteral("Own org.freedesktop.Notifications."));
    const QCommandLineOption fileManager(QStringLiteral("file-manager"),
                                         QStringLiteral("Own org.freedesktop.FileManager1."));
    const QCommandLineOption logFile(QStringLiteral("log"), QStringLiteral("Append the calls to FILE."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption serverName(QStringLiteral("server-name"),
                                        QStringLiteral("The notification server's name in GetServerInformation."),
                                        QStringLiteral("NAME"));
    parser.addOptions({notifications, serverName, fileManager, logFile});
    parser.addHelpOption();
    parser.process(app);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    DesktopCallLog log(parser.value(logFile));
    NotificationStandIn notificationServer(&log);
    if (parser.isSet(serverName))
        notificationServer.serverName = parser.value(serverName);
    FileManagerStandIn fileManagerServer(&log);
    if (parser.isSet(notifications) && !registerNotificationStandIn(bus, &notificationServer)) {
        std::fprintf(stderr, "could not own org.freedesktop.Notifications\n");
        return 1;
    }
    if (parser.isSet(fileManager) && !registerFileManagerStandIn(bus, &fileManagerServer)) {
        std::fprintf(stderr, "could not own org.freedesktop.FileManager1\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
