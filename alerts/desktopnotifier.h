#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;

// How the program warns while a full-screen window is in front.
struct FullScreenWarning
{
    bool message = false;  // the desktop notification, or the tray's own balloon
    bool popup = false;    // the popup as well, above the full-screen window
    QString why;           // said in the log
};

// The choice from what the desktop offers: a notification server (owned or
// started on demand) and the name it gives in GetServerInformation (empty
// while not known), and whether the tray draws Qt's own message balloon.
// Only servers seen to show a critical notification over a full-screen
// window carry the warning alone; over the others the popup shows too.
FullScreenWarning chooseFullScreenWarning(bool server, const QString &serverName, bool trayBalloon);

// Desktop notifications, sent by the program itself to the freedesktop
// notification server on the session bus (org.freedesktop.Notifications),
// so that their urgency and expiry are the program's own: Qt's tray
// message always goes out with urgency low, which some desktops hold back
// over a full-screen window.
//
// A server started on demand (D-Bus activation, as MATE's) counts as a
// server, as it does for libnotify. Where there is none, the message goes
// to the tray icon given with setTrayIcon as Qt's own message balloon, if
// the desktop has a tray that shows messages (said once in the log). Each
// notifier replaces its own previous notification, so a repeated message
// does not pile up, and takes a notification down itself once its time is
// over (some servers keep critical ones until they are clicked away) or
// when asked to (withdraw).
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

    // Takes the notifier's latest notification down, now or, should the
    // server not have answered yet, as soon as it has. With wait, the call
    // is made before this returns (for the end of the program).
    void withdraw(bool wait = false);

    // Does a notification server own org.freedesktop.Notifications on the
    // session bus, or can the bus start one on demand? False without a
    // session bus.
    static bool serverAvailable();

    // The way to warn over a full-screen window on this desktop now;
    // said once in the log, and again whenever it changes.
    static FullScreenWarning fullScreenWarning();

signals:
    // The server took the notification and gave it this id.
    void notificationSent(uint id);

private:
    void closeAfter(uint id, int timeoutMs);
    void close(uint id, bool wait);

    QIcon icon;
    QPointer<QSystemTrayIcon> tray;
    uint lastId = 0;          // the server's id of our latest notification
    quint64 sent = 0;         // notifications asked for so far
    quint64 withdrawn = 0;    // the latest one asked for when withdraw came
    uint sentReplaces = 0;    // the id the latest one asked to replace
};
