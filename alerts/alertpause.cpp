#include "alertpause.h"

#include <QDateTime>

#include <algorithm>

#include "base/logging.h"

AlertPause::AlertPause(std::function<qint64()> now, QObject *parent)
    : QObject(parent)
    , clock(now ? std::move(now) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
    ticker.setInterval(1000);
    connect(&ticker, &QTimer::timeout, this, &AlertPause::checkEnd);
}

void AlertPause::pauseFor(qint64 milliseconds)
{
    start(clock() + milliseconds);
    qCDebug(lcAlerts) << "alerts paused for" << milliseconds / 1000 << "s";
}

void AlertPause::pauseUntilResumed()
{
    start(-1);
    qCDebug(lcAlerts) << "alerts paused until resumed";
}

void AlertPause::start(qint64 end)
{
    paused = true;
    endMs = end;
    // Stopping matters when an open-ended pause replaces a timed one whose ticker is still
    // running.
    if (end >= 0)
        ticker.start();
    else
        ticker.stop();
    lastStatus = statusText();
    emit changed();
}

void AlertPause::resume()
{
    // Without a pause nothing changes, so no signal goes out.
    if (!paused)
        return;
    paused = false;
    endMs = -1;
    ticker.stop();
    lastStatus.clear();
    qCDebug(lcAlerts) << "alerts resumed";
    emit changed();
}

qint64 AlertPause::remainingMs() const
{
    if (!paused)
        return 0;
    if (endMs < 0)
        return -1;
    return std::max<qint64>(0, endMs - clock());
}

QString AlertPause::statusText() const
{
    if (!paused)
        return QString();
    if (endMs < 0)
        return QStringLiteral("Alerts paused until resumed");
    // Whole minutes, rounded up: the last minute shows as "1 min left".
    const qint64 minutes = (remainingMs() + 59999) / 60000;
    // With 14 minutes and 1 ms left, 840001 + 59999 gives 15. The lower bound of 1 covers a pause
    // that has run out but awaits its next tick.
    return QStringLiteral("Alerts paused: %1 min left").arg(std::max<qint64>(1, minutes));
}

void AlertPause::checkEnd()
{
    if (!paused || endMs < 0)
        return;
    if (clock() >= endMs) {
        resume();
        return;
    }
    // The ticker fires each second, but listeners hear of it only when the displayed minute
    // changes.
    const QString status = statusText();
    if (status != lastStatus) {
        lastStatus = status;
        emit changed();
    }
}
