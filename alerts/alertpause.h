#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A pause of the alerts from the tray menu: for a while (15 minutes, an
// hour) or until resumed. It lives in this object only, so it never
// outlives the process, and it has nothing to do with the stored master
// switch alertEnabled.
//
// The end is kept in wall-clock time and looked at every second, so a pause
// ends on time even across a suspend, when monotonic clocks stand still.
class AlertPause : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 fifteenMinutesMs = 15 * 60 * 1000;
    static constexpr qint64 oneHourMs = 60 * 60 * 1000;

    // now gives the wall-clock time in milliseconds since the epoch; tests
    // give a clock of their own.
    explicit AlertPause(std::function<qint64()> now = nullptr, QObject *parent = nullptr);

    // A pause replaces the one running, if any.
    void pauseFor(qint64 milliseconds);
    void pauseUntilResumed();
    void resume();

    bool isPaused() const { return paused; }
    bool isUntilResumed() const { return paused && endMs < 0; }
    // Milliseconds left of a timed pause; 0 when not paused, -1 until resumed.
    qint64 remainingMs() const;

    // "Alerts paused: 14 min left", "Alerts paused until resumed", or empty.
    QString statusText() const;

    // Checks whether a timed pause has run out; the one-second timer does
    // this by itself.
    void checkEnd();

signals:
    // A pause started or ended, or its status text changed.
    void changed();

private:
    void start(qint64 end);

    std::function<qint64()> clock;
    QTimer ticker;
    bool paused = false;
    qint64 endMs = -1; // wall-clock end of a timed pause, -1 until resumed
    QString lastStatus;
};
