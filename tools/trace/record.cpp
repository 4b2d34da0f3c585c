#include "trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

#include "app/logging.h"
#include "sensor/sensordevice.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

void catchStopSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the event loop's wait returns and the next tick sees
    // the request.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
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

    // Reads every tick that is due by the clock; false once done.
    bool catchUp()
    {
        qint64 due = clock.elapsed() / TickMs - skipped - ticks;
        if (due > MaxCatchUpTicks) {
            skipped += due - MaxCatchUpTicks;
            due = MaxCatchUpTicks;
        }
        for (; due > 0; --due) {
            if (tickLimit > 0 && ticks >= tickLimit)
                return false;
            readOneTick();
        }
        return !(tickLimit > 0 && ticks >= tickLimit);
    }

    void start() { clock.start(); }

    void readOneTick()
    {
        unsigned int value = 0;
        switch (device.readUSB(value)) {
        case SensorDevice::ReadSample:
            std::fprintf(out, "%u\n", value);
            ++samples;
            break;
        case SensorDevice::ReadError:
            std::fputs("error\n", out);
            break;
        default:
            // Nothing waiting, or a report too short to carry a sample.
            std::fputs("-\n", out);
            break;
        }
        ++ticks;
        if (ticks % 100 == 0) {
            std::fflush(out);
            showProgress(false);
        }
    }

    void showProgress(bool last)
    {
        std::fprintf(stderr, "%srecorded %.2f s: %lld ticks, %lld samples%s",
                     progressOnOneLine ? "\r" : "", ticks / 100.0, static_cast<long long>(ticks),
                     static_cast<long long>(samples),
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
};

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

    catchStopSignals();
    std::fputs("# Kestrin sensor recording, one line per 10 ms tick\n", out);
    Recorder recorder(device, out, settings.seconds * 100);
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock, &QTimer::timeout, [&]() {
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
    const bool written = std::fflush(out) == 0 && !std::ferror(out);
    if (out != stdout && std::fclose(out) != 0) {
        std::fprintf(stderr, "kestrin-trace: writing '%s' failed: %s\n", outName.c_str(), std::strerror(errno));
        return ExitFailure;
    }
    if (!written) {
        std::fprintf(stderr, "kestrin-trace: writing %s failed\n", outName.c_str());
        return ExitFailure;
    }
    return ExitOk;
}
