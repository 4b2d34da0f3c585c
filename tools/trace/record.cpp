#include "trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/logging.h"
#include "sensor/sensordevice.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t marksRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

void requestMark(int)
{
    marksRequested = marksRequested + 1;
}

void catchSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the event loop's wait returns and the next tick sees
    // the request.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal ends the recording as Ctrl-C does, keeping it.
    sigaction(SIGHUP, &action, nullptr);
    action.sa_handler = requestMark;
    sigaction(SIGUSR1, &action, nullptr);
    // A reader that went away shows as a failed write.
    signal(SIGPIPE, SIG_IGN);
    // Started in the background of a terminal, a read of it fails instead
    // of stopping the recording; marks then come by SIGUSR1 only.
    signal(SIGTTIN, SIG_IGN);
}

constexpr qint64 TickMs = 10;
// After a stall (a suspended process) at most this many overdue ticks are
// read at once; older slots are given up.
constexpr qint64 MaxCatchUpTicks = 100;

class Recorder
{
public:
    Recorder(SensorDevice &device, std::FILE *out, long tickLimit)
        : device(device), out(out), tickLimit(tickLimit), progressOnOneLine(isatty(STDERR_FILENO))
    {
    }

    // Writes a mark before the next slot; the text is one line.
    void mark(const std::string &text)
    {
        write(writeMark(out, text) ? 0 : -1);
        ++marks;
    }

    // Reads every tick that is due by the clock; false once done or when
    // a write failed.
    bool catchUp()
    {
        // Only the signal handler counts up; this side counts what it wrote.
        for (; marksWritten < marksRequested; ++marksWritten)
            mark(std::string());
        qint64 due = clock.elapsed() / TickMs - skipped - ticks;
        if (due > MaxCatchUpTicks) {
            skipped += due - MaxCatchUpTicks;
            due = MaxCatchUpTicks;
        }
        for (; due > 0 && !failed; --due) {
            if (tickLimit > 0 && ticks >= tickLimit)
                return false;
            readOneTick();
        }
        return !failed && !(tickLimit > 0 && ticks >= tickLimit);
    }

    // Notes the first failed write (a negative result of stdio).
    void write(int result)
    {
        if (result < 0 && !failed) {
            failed = true;
            writeError = errno;
        }
    }

    void start() { clock.start(); }

    void readOneTick()
    {
        unsigned int value = 0;
        switch (device.readUSB(value)) {
        case SensorDevice::ReadSample:
            write(std::fprintf(out, "%u\n", value));
            ++samples;
            break;
        case SensorDevice::ReadError:
            write(std::fputs("error\n", out));
            break;
        default:
            // Nothing waiting, or a report too short to carry a sample.
            write(std::fputs("-\n", out));
            break;
        }
        ++ticks;
        if (ticks % 100 == 0) {
            write(std::fflush(out) == 0 ? 0 : -1);
            showProgress(false);
        }
    }

    void showProgress(bool last)
    {
        std::fprintf(stderr, "%srecorded %.2f s: %lld ticks, %lld samples%s%s",
                     progressOnOneLine ? "\r" : "", ticks / 100.0, static_cast<long long>(ticks),
                     static_cast<long long>(samples),
                     marks > 0 ? (", " + std::to_string(marks) + (marks == 1 ? " mark" : " marks")).c_str() : "",
                     progressOnOneLine && !last ? "" : "\n");
        std::fflush(stderr);
    }

    SensorDevice &device;
    std::FILE *out;
    const long tickLimit;
    const bool progressOnOneLine;
    QElapsedTimer clock;
    qint64 ticks = 0;
    qint64 samples = 0;
    qint64 skipped = 0;
    long marks = 0;
    long marksWritten = 0;   // of the marks asked for by SIGUSR1
    bool failed = false;
    int writeError = 0;
};

// Lines typed on standard input (Enter on a terminal) become marks, the
// line's text with them.
class MarkReader
{
public:
    explicit MarkReader(Recorder &recorder) : recorder(recorder)
    {
        struct stat info;
        if (fstat(STDIN_FILENO, &info) != 0 || !(isatty(STDIN_FILENO) || S_ISFIFO(info.st_mode)))
            return;
        notifier.reset(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read));
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this]() { readInput(); });
    }

    // The marks typed so far, each before the next slot.
    void flush()
    {
        for (const std::string &text : typed)
            recorder.mark(text);
        typed.clear();
    }

private:
    void readInput()
    {
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            if (n == 0 || errno != EINTR)
                notifier->setEnabled(false);
            return;
        }
        pending.append(buffer, std::size_t(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string text = pending.substr(0, end);
            pending.erase(0, end + 1);
            // The text stays on its line and reads back as typed.
            for (char &c : text)
                if (c == '\r' || c == '\t' || static_cast<unsigned char>(c) < ' ')
                    c = ' ';
            const std::size_t first = text.find_first_not_of(' ');
            const std::size_t last = text.find_last_not_of(' ');
            typed.push_back(first == std::string::npos ? std::string() : text.substr(first, last - first + 1));
        }
    }

    Recorder &recorder;
    std::unique_ptr<QSocketNotifier> notifier;
    std::string pending;
    std::vector<std::string> typed;
};

// The two ways on when no sensor opens: the udev rule for a sensor that is
// there, and the simulated sensor of a build for a trial without one.
void explainNoSensor()
{
    // A build keeps the simulated sensor two folders above the tool.
    const QFileInfo simulated(QCoreApplication::applicationDirPath()
                              + QStringLiteral("/../../libkestrin-simsensor.so"));
    const std::string library = simulated.exists()
                                    ? QFile::encodeName(simulated.canonicalFilePath()).toStdString()
                                    : std::string("BUILD/libkestrin-simsensor.so");
    std::fprintf(stderr,
                 "  A sensor that is plugged in but cannot be opened needs the udev rule 70-kestrin.rules\n"
                 "  (the package installs it; in a clone, scripts/install-udev-rule.sh), then a replug.\n"
                 "  To record from the simulated sensor of a build instead:\n"
                 "    LD_PRELOAD=%s KESTRIN_SIM_SCRIPT=SCRIPT kestrin-trace record ...\n",
                 library.c_str());
}

} // namespace

int recordSensor(int argc, char **argv, const RecordSettings &settings)
{
    installMessagePattern();
    QCoreApplication app(argc, argv);
    // The per-read lines of the device would bury the progress line.
    QLoggingCategory::setFilterRules(QStringLiteral("kestrin.sensor.read=false"));

    SensorDevice device;
    device.initUSB();
    if (device.openUSB() != 0) {
        device.closeUSB();
        std::fprintf(stderr, "kestrin-trace: no Kestrin sensor could be opened; nothing recorded\n");
        explainNoSensor();
        return ExitFailure;
    }

    // Only now is the output file emptied: without a sensor an earlier
    // recording of the same name stays as it was.
    std::FILE *out = stdout;
    const std::string outName = settings.outPath.empty() ? "standard output" : settings.outPath;
    if (!settings.outPath.empty()) {
        out = std::fopen(settings.outPath.c_str(), "w");
        if (!out) {
            const int error = errno;
            device.closeUSB();
            std::fprintf(stderr, "kestrin-trace: cannot write '%s': %s\n", settings.outPath.c_str(),
                         std::strerror(error));
            return ExitUsage;
        }
    }

    catchSignals();
    Recorder recorder(device, out, settings.seconds * 100);
    recorder.write(std::fputs("# Kestrin sensor recording, one line per 10 ms tick\n", out));
    MarkReader markReader(recorder);
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock, &QTimer::timeout, [&]() {
        markReader.flush();
        if (stopRequested || !recorder.catchUp())
            app.quit();
    });
    recorder.start();
    clock.start(static_cast<int>(TickMs));
    app.exec();
    device.closeUSB();

    recorder.showProgress(true);
    if (recorder.skipped > 0)
        std::fprintf(stderr, "kestrin-trace: %lld ticks were missed while the process was held up\n",
                     static_cast<long long>(recorder.skipped));
    if (!recorder.failed && (std::fflush(out) != 0 || std::ferror(out)))
        recorder.write(-1);
    if (out != stdout && std::fclose(out) != 0)
        recorder.write(-1);
    if (recorder.failed) {
        std::fprintf(stderr, "kestrin-trace: writing %s failed: %s; recording stopped\n",
                     settings.outPath.empty() ? "standard output" : ("'" + outName + "'").c_str(),
                     std::strerror(recorder.writeError));
        return ExitFailure;
    }
    return ExitOk;
}
