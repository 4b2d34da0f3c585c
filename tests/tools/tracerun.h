#pragma once

// Runs kestrin-trace for the tests of the trace tool.

#include <QtTest>

#include <QProcess>

#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>


struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline QString traceBinary()
{
    return qEnvironmentVariable("KESTRIN_BINARY_DIR") + QStringLiteral("/tools/trace/kestrin-trace");
}

// Writes a file into the folder; returns its path, empty on failure.
inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return QString();
    return path;
}

inline QString simulatedSensor()
{
    return qEnvironmentVariable("KESTRIN_BINARY_DIR") + QStringLiteral("/libkestrin-simsensor.so");
}

// The environment that puts the simulated sensor in front of hidapi.
inline QProcessEnvironment simulatedSensorEnvironment(const QString &script, bool absent = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), simulatedSensor());
    // A sanitizer build wants its runtime first; the preload comes first
    // on purpose.
    QString asanOptions = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asanOptions.isEmpty())
        asanOptions += QLatin1Char(':');
    env.insert(QStringLiteral("ASAN_OPTIONS"), asanOptions + QStringLiteral("verify_asan_link_order=0"));
    env.insert(QStringLiteral("KESTRIN_SIM_SCRIPT"), script);
    if (absent)
        env.insert(QStringLiteral("KESTRIN_SIM_ABSENT"), QStringLiteral("1"));
    return env;
}

// The slot lines of a recording.
inline QStringList recordedSlots(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            lines << QString::fromLatin1(line);
    }
    return lines;
}

// True when every line is a sample or "-" and the samples of a script
// that counts up come in order, none twice.
inline bool isInScriptOrder(const QStringList &lines, int &samples, uint &first)
{
    samples = 0;
    uint previous = 0;
    for (const QString &line : lines) {
        if (line == QLatin1String("-"))
            continue;
        bool ok = false;
        const uint value = line.toUInt(&ok);
        if (!ok || (samples > 0 && value <= previous))
            return false;
        if (samples == 0)
            first = value;
        previous = value;
        ++samples;
    }
    return true;
}

inline Run runTrace(const QStringList &args, const QByteArray &input = QByteArray(),
             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(traceBinary(), args);
    Run run;
    if (!process.waitForStarted(30000)) {
        run.err = "could not start " + traceBinary().toLocal8Bit();
        return run;
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.err = "did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

struct RawRun
{
    int exitCode = -1;    // -1: it did not start or did not end normally
    long peakKiB = 0;     // the peak resident set
};

// Runs the trace tool with arguments as bytes (which QProcess would pass
// through the locale), its standard output thrown away and its standard
// error into errPath (or thrown away).
inline RawRun runTraceRaw(const QList<QByteArray> &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                   const QByteArray &errPath = "/dev/null")
{
    QList<QByteArray> bytes{traceBinary().toLocal8Bit()};
    bytes << args;
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QList<QByteArray> environment;
    for (const QString &variable : env.toStringList())
        environment << variable.toLocal8Bit();
    std::vector<char *> envp;
    for (QByteArray &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    RawRun run;
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return run;
    run.exitCode = WEXITSTATUS(status);
    run.peakKiB = usage.ru_maxrss;
    return run;
}

// Runs the trace tool with its output thrown away and returns its peak
// resident set in KiB, or -1 when it failed.
inline long peakResidentKiB(const QStringList &args)
{
    QList<QByteArray> bytes;
    for (const QString &arg : args)
        bytes << arg.toLocal8Bit();
    const RawRun run = runTraceRaw(bytes);
    return run.exitCode == 0 ? run.peakKiB : -1;
}

// "25*511 3*800 - #mark #mark:text" as script lines: a count and a value, or
// one line; "#mark" is a mark, "#mark:text" one with text.
inline QByteArray script(const QString &shorthand)
{
    QByteArray text;
    for (const QString &item : shorthand.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int star = item.indexOf(QLatin1Char('*'));
        const int count = star < 0 ? 1 : item.left(star).toInt();
        QByteArray line = (star < 0 ? item : item.mid(star + 1)).toLatin1();
        if (line.startsWith("#mark"))
            line = "# mark" + line.mid(5).replace(':', ' ');
        for (int i = 0; i < count; ++i)
            text += line + '\n';
    }
    return text;
}

