#pragma once

#include <QIcon>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "sensor/guardwatch.h"

class DesktopNotifier;
class QSystemTrayIcon;

// The tray tool tip: the program's title, then one line per part.
QString composeToolTip(const QString &title, const QStringList &lines);

// What the tray icon says about the program: its tool tip, composed of
// parts that different subsystems set, and the icon of the guard's state.
class TrayStatus : public QObject
{
    Q_OBJECT

public:
    // Ranks of the tool tip's lines under the title, in the order they
    // show; while the icon shows a pause, the pause comes first.
    enum LineRank { GuardLine = 10, PauseLine = 20, LastAlertLine = 30, HistoryLine = 40 };

    explicit TrayStatus(QSystemTrayIcon *tray);

    // Sets the part of the given rank; an empty text takes it away.
    void setLine(int rank, const QString &text);
    QString toolTip() const;

    // The guard's state: its icon, and its line naming the state and, when
    // a sensor is open, which one ("Talvo, Kestrin, serial 0001").
    void showGuardState(GuardState state, const QString &sensor);
    // While alerts are paused the tray shows the given icon, unless the
    // sensor is missing or failing: that matters more and keeps its own.
    void showPaused(bool paused, const QIcon &pausedIcon);

    // One message each time the sensor goes away or comes back: a state
    // notification, of which one at most is up. It is withdrawn when the
    // state it announced ends (showGuardState; a sensor that stops sending
    // and is then unplugged gets the message of the new state instead) and
    // when the program quits.
    void tellSensorLost(GuardState state);
    void tellSensorBack(GuardState state);
    // Takes the state notification down; with wait, before this returns.
    void withdrawStateMessage(bool wait = false);

    // The eye as it is while guarding; greyed while alerts are off; greyed
    // and struck out in red without a sensor; with a red mark while the
    // sensor is failing.
    static QIcon iconFor(GuardState state);

    // A desktop notification (the tray's balloon where no server runs); an
    // urgent one shows even over a full-screen window and stays until
    // dismissed or replaced by the next.
    void notify(const QString &text, bool urgent);

signals:
    // After each showGuardState.
    void guardStateShown(GuardState state);

private:
    // The icon and the tool tip for the guard's state and the pause.
    void applyIcon();
    bool showsPause() const;
    void tellState(GuardState state, const QString &text, bool urgent);

    QSystemTrayIcon *tray = nullptr;
    DesktopNotifier *notifier = nullptr;
    DesktopNotifier *stateNotifier = nullptr;
    bool stateTold = false;                      // a state notification is up
    GuardState toldState = GuardState::Guarding; // the state it announced
    QMap<int, QString> lines;
    bool guardKnown = false;
    GuardState guardState = GuardState::Guarding;
    bool paused = false;
    QIcon pausedIcon;
};
