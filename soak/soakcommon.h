#pragma once

// What the soaks share: the offscreen application, a quiet debug log that
// counts the program's lines, the resident memory, and the failure count
// that decides the exit code.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "panel/testwindow.h"
#include "platform/fake/fakeplatform.h"
#include "support/fakehidapi.h"

namespace soak {

inline int failures = 0;

inline void check(bool ok, const char *what)
{
    if (!ok) {
        if (failures < 20)
            std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

// The program's debug lines, counted by text and otherwise dropped.
inline QHash<QString, long> lineCounts;

inline void countLine(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category).startsWith("kestrin."))
        ++lineCounts[message];
}

// Resident memory of this process in KiB (VmRSS), 0 if unknown.
inline long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Offscreen, without a desktop bus, the debug log counted.
inline void prepareEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qInstallMessageHandler(countLine);
}

// The offscreen application on the fake platform and the fake hidapi, with
// a settings store and data folder of its own.
struct Desk
{
    Desk(int &argc, char **argv) : app((prepareEnvironment(), argc), argv) { fakehid::reset(); }

    QApplication app;
    FakePlatform platform;
    TestHome home;
};

inline int finish(const char *name)
{
    std::printf("%s: %s\n", name, failures == 0 ? "PASS" : "FAIL");
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

} // namespace soak
