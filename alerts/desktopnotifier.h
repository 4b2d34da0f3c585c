#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;

// Desktop notifications, sent by the program itself to the freedesktop
// notification server on the session bus (org.freedesktop.Notifications),
// so that their urgency and expiry are the program's own: Qt's tray
// message always goes out with urgency low, which some desktops hold back
// over a full-screen window.
//
// Where no server owns that name, the message goes to the tray icon given
// with setTrayIcon as Qt's own message balloon, if the desktop has a tray
// that shows messages. Each notifier replaces its own previous notification,
// so a repeated message does not pile up, and takes a notification down
// itself once its time is over (some servers keep critical ones until
// they are clicked away).
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    enum Urgency { Low = 0, Normal = 1, Critical = 2 };

    explicit DesktopNotifier(QObject *parent = nullptr);

    // The picture sent with each notification; the program's icon unless set.
    void setIcon(const QIcon &icon);
    // The tray icon whose message balloon stands in where there is no server.
    void setTrayIcon(QSystemTrayIcon *tray);

    // Shows title and text for timeoutMs milliseconds (0: until dismissed).
    // Returns false when nothing could show it: no notification server, and
    // no tray that shows messages.
    bool notify(const QString &title, const QString &text, int urgency, int timeoutMs);

    // Does a notification server own org.freedesktop.Notifications on the
    // session bus right now? False without a session bus.
    static bool serverAvailable();

signals:
    // The server took the notification and gave it this id.
    void notificationSent(uint id);

private:
    void closeAfter(uint id, int timeoutMs);

    QIcon icon;
    QPointer<QSystemTrayIcon> tray;
    uint lastId = 0;          // the server's id of our latest notification
    quint64 sent = 0;         // notifications asked for so far
};
