#pragma once

#include <QObject>
#include <QString>

// Whether the program is guarding, as the tray shows it.
enum class GuardState
{
    Guarding,       // a sensor reports and alerts are on
    AlertsOff,      // a sensor reports, but Activate is unticked
    NoSensor,       // no sensor open (Waiting or Detached)
    SensorFailing   // the sensor is open but has sent no sample for over a second
};

// The sensor link as the manager holds it.
enum class LinkState
{
    Waiting,     // a device object is held but not open
    Connected,   // a device object is held and open
    Detached     // no device object is held
};

// The state's name, for the tray's tool tip and the log.
QString guardStateName(GuardState state);

// Judges the guard's state from what every poll tick sees, and tells when
// it changes. Losing the sensor (or its samples) and getting it back are
// told once each; the state at the start is no change.
class GuardWatch : public QObject
{
    Q_OBJECT

public:
    explicit GuardWatch(QObject *parent = nullptr);

    static constexpr qint64 FailingAfterMs = 1000;

    // One poll tick: the link, whether the tick read a sample, the master
    // switch, and a monotonic time in milliseconds.
    void observe(LinkState link, bool sampleRead, bool alertsOn, qint64 nowMs);

    // A fresh device took the link (after an arrival): its first second
    // counts from now, not from the last sample of the one before, and the
    // next tick tells its state again (with the new sensor).
    void deviceReplaced(qint64 nowMs);

    bool known() const { return started; }
    GuardState state() const { return current; }

    // Guarding and AlertsOff have a sensor that reports.
    static bool hasSensor(GuardState state);

signals:
    void stateChanged(GuardState state);
    void sensorLost(GuardState state);
    void sensorBack(GuardState state);

private:
    bool started = false;
    GuardState current = GuardState::NoSensor;
    LinkState lastLink = LinkState::Detached;
    qint64 lastSampleMs = 0;
    bool announce = false;   // tell the state at the next tick even if unchanged
};
