#pragma once

#include <QLoggingCategory>

// One category per subsystem, all enabled by default, so a busy one can be
// silenced with QT_LOGGING_RULES (for example "kestrin.sensor.read=false").
Q_DECLARE_LOGGING_CATEGORY(lcApp)        // kestrin.app
Q_DECLARE_LOGGING_CATEGORY(lcSensor)     // kestrin.sensor
Q_DECLARE_LOGGING_CATEGORY(lcSensorRead) // kestrin.sensor.read: the per-tick read lines
Q_DECLARE_LOGGING_CATEGORY(lcDetect)     // kestrin.detect
Q_DECLARE_LOGGING_CATEGORY(lcAlerts)     // kestrin.alerts
Q_DECLARE_LOGGING_CATEGORY(lcPanel)      // kestrin.panel

// The debug lines carry no category prefix unless QT_MESSAGE_PATTERN asks.
void installMessagePattern();
