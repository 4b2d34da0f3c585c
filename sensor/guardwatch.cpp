#include "guardwatch.h"

#include "base/logging.h"
#include "detect/tickcode.h"

QString guardStateName(GuardState state)
{
    switch (state) {
    case GuardState::Guarding:
        return QStringLiteral("Guarding");
    case GuardState::AlertsOff:
        return QStringLiteral("Alerts off");
    case GuardState::NoSensor:
        return QStringLiteral("No sensor");
    case GuardState::SensorFailing:
        return QStringLiteral("Sensor failing");
    }
    return QString();
}

GuardWatch::GuardWatch(QObject *parent)
    : QObject(parent)
{
}

bool GuardWatch::hasSensor(GuardState state)
{
    return state == GuardState::Guarding || state == GuardState::AlertsOff;
}

void GuardWatch::deviceReplaced(qint64 nowMs)
{
    lastSampleMs = nowMs;
    // The state may stay what it was, but the sensor named with it changed.
    announce = true;
}

KESTRIN_TICK_CODE void GuardWatch::observe(LinkState link, bool sampleRead, bool alertsOn, qint64 nowMs)
{
    // A link that has just become Connected gets its first second.
    if (sampleRead || (link == LinkState::Connected && lastLink != LinkState::Connected))
        lastSampleMs = nowMs;
    lastLink = link;

    // The link is judged first, so a closed sensor is never called failing. The limit is
    // exclusive: after a sample at 5000, a tick at 6000 still passes and one at 6001 is failing.
    GuardState next;
    if (link != LinkState::Connected)
        next = GuardState::NoSensor;
    else if (nowMs - lastSampleMs > FailingAfterMs)
        next = GuardState::SensorFailing;
    else
        next = alertsOn ? GuardState::Guarding : GuardState::AlertsOff;

    if (started && next == current && !announce)
        return;
    announce = false;
    const bool first = !started;
    const GuardState before = current;
    started = true;
    current = next;
    // Not guarding for want of a sensor is lost function: a warning.
    if ((first || next != before) && hasSensor(next))
        qCDebug(lcSensor).noquote() << "Guard state:" << guardStateName(next);
    else if (first || next != before)
        qCWarning(lcSensor).noquote() << "Guard state:" << guardStateName(next);
    // After a device replacement this goes out for an unchanged state too, without a log line.
    emit stateChanged(next);
    if (first)
        return;
    if (hasSensor(before) && !hasSensor(next))
        emit sensorLost(next);
    else if (!hasSensor(before) && hasSensor(next))
        emit sensorBack(next);
}
