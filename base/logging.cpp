#include "logging.h"

Q_LOGGING_CATEGORY(lcApp, "kestrin.app")
Q_LOGGING_CATEGORY(lcSensor, "kestrin.sensor")
Q_LOGGING_CATEGORY(lcSensorRead, "kestrin.sensor.read")
Q_LOGGING_CATEGORY(lcDetect, "kestrin.detect")
Q_LOGGING_CATEGORY(lcAlerts, "kestrin.alerts")
Q_LOGGING_CATEGORY(lcPanel, "kestrin.panel")

void installMessagePattern()
{
    // QT_MESSAGE_PATTERN, when set, still wins over this.
    qSetMessagePattern(QStringLiteral("%{message}"));
}

void applyLogVerbosity(bool verbose)
{
    // The rules set here come before those of the environment, which
    // therefore decide where both name a category.
    if (!verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("kestrin.*.debug=false"));
}
