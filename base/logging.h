#pragma once

#include <QLoggingCategory>

// One category per subsystem. In the program their debug lines are off
// unless --verbose or QT_LOGGING_RULES (for example "kestrin.*.debug=true",
// or "kestrin.sensor.read=false" beside --verbose) asks for them; warnings
// are always written.
Q_DECLARE_LOGGING_CATEGORY(lcApp)        // kestrin.app
Q_DECLARE_LOGGING_CATEGORY(lcSensor)     // kestrin.sensor
Q_DECLARE_LOGGING_CATEGORY(lcSensorRead) // kestrin.sensor.read: the per-tick read lines
Q_DECLARE_LOGGING_CATEGORY(lcDetect)     // kestrin.detect
Q_DECLARE_LOGGING_CATEGORY(lcAlerts)     // kestrin.alerts
Q_DECLARE_LOGGING_CATEGORY(lcPanel)      // kestrin.panel

// The debug lines carry no category prefix unless QT_MESSAGE_PATTERN asks.
void installMessagePattern();

// Turns the program's debug lines off unless verbose; QT_LOGGING_RULES and
// QT_LOGGING_CONF still win over this.
void applyLogVerbosity(bool verbose);
