// Benchmarks of the work the program does on every 10 ms poll tick.
//
// The figure "core%@100Hz" is the share of one core that the measured work
// takes at the nominal 100 ticks a second.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLCDNumber>
#include <QTimer>
#include <QLabel>
#include <QMetaMethod>
#include <QTabWidget>
#include <QtTest>

#include <qcustomplot.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/sensorlink.h"
#include "app/look.h"
#include "app/mainwindow.h"
#include "detect/dataprocessor.h"
#include "detect/liveview.h"
#include "panel/liveplot.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "sensor/kestrinmanager.h"
#include "support/fakehidapi.h"
#include "support/windowinside.h"

namespace {

// A quiet sensor with noise of a few counts around mid-scale and, every few
// seconds, a burst of motion, so the band has the shape it has in use.
class SampleSource
{
public:
    SampleSource()
    {
        std::uint32_t seed = 12345;
        values.resize(4096);
        for (std::size_t i = 0; i < values.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            const bool burst = (i % 1024) < 60;
            values[i] = unsigned(511 + noise + (burst ? 250 : 0));
        }
    }
    unsigned next() { return values[position++ & (values.size() - 1)]; }

private:
    std::vector<unsigned> values;
    std::size_t position = 0;
};

// The one main window of the process, as in the program, with the sensor
// link on the in-process hidapi stand-in. The benchmarks drive the poll
// tick themselves, so the manager's own clock is stopped.
class Panel
{
public:
    Panel()
    {
        fakehid::reset();
        const SensorLink link = makeSensorLink(&window);
        manager = link.manager;
        processor = link.processor;
        manager->pollTimer->stop();
        const QMetaObject *meta = window.metaObject();
        dataSlot = meta->method(meta->indexOfSlot("realtimeDataSlot(uint,uint)"));
        toggleSlot = meta->method(meta->indexOfSlot("togglePlotRun()"));
        pollSlot = manager->metaObject()->method(manager->metaObject()->indexOfSlot("pollUSB()"));
        // Fill the visible window before anything is timed.
        for (int i = 0; i < 600; ++i)
            feed(511, samples.next());
    }

    void feed(uint baseline, uint output)
    {
        dataSlot.invoke(&window, Qt::DirectConnection, Q_ARG(uint, baseline), Q_ARG(uint, output));
    }
    // One whole poll tick with a sample waiting on the device. The stand-in
    // records every call; its record is emptied now and then so that only
    // the program's own memory is measured.
    void tick()
    {
        fakehid::queueSample(samples.next());
        pollSlot.invoke(manager, Qt::DirectConnection);
        if ((++ticks & 1023) == 0)
            fakehid::clearCalls();
    }
    void setRunning(bool running)
    {
        if (inside(window).liveView->currentPlotState().plotRunning != running)
            toggleSlot.invoke(&window, Qt::DirectConnection);
    }
    void showAdvanced()
    {
        inside(window).ui->ControlTabs->setCurrentWidget(inside(window).ui->tab_2);
        window.showNormal();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the main window was not shown");
        settle();
    }
    void hide()
    {
        window.hide();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    FakePlatform platform;
    MainWindow window;
    KestrinManager *manager = nullptr;
    DataProcessor *processor = nullptr;
    SampleSource samples;

private:
    QMetaMethod dataSlot;
    QMetaMethod toggleSlot;
    QMetaMethod pollSlot;
    unsigned long ticks = 0;
};

Panel &panel()
{
    static Panel *p = new Panel;
    return *p;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Measures the process's CPU time over the timed loop and reports it as a
// share of one core at 100 ticks a second.
class ShareOfCore
{
public:
    explicit ShareOfCore(benchmark::State &state) : state(state), start(processCpuSeconds()) {}
    ~ShareOfCore()
    {
        const double perTick = (processCpuSeconds() - start) / double(state.iterations());
        state.counters["core%@100Hz"] = perTick * 100.0 * 100.0;
    }

private:
    benchmark::State &state;
    double start;
};

// What is drawn reaches the screen through posted and timed events, so a
// shown panel is measured at the real pace: one tick every 10 ms with the
// event loop running in between, for five seconds. Every iteration takes
// 10 ms of wall time; the figure is the process's CPU time per tick.
constexpr int pacedTicks = 500;

template <typename Tick>
void runPaced(benchmark::State &state, Tick tick)
{
    QElapsedTimer clock;
    clock.start();
    qint64 next = 0;
    ShareOfCore share(state);
    for (auto _ : state) {
        tick();
        next += 10;
        QEventLoop loop;
        QTimer::singleShot(int(std::max<qint64>(0, next - clock.elapsed())), Qt::PreciseTimer,
                           &loop, &QEventLoop::quit);
        loop.exec();
    }
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The detector alone: filter, baseline, gain, motion test.
void BM_ProcessSample(benchmark::State &state)
{
    Panel &p = panel();
    DataProcessor *processor = p.processor;
    for (auto _ : state)
        benchmark::DoNotOptimize(processor->processSample(p.samples.next()));
}
BENCHMARK(BM_ProcessSample);

// One whole poll tick (read, detector, readouts, plot) with the panel
// hidden in the tray. Includes queueing the sample on the hidapi stand-in.
void BM_TickHidden(benchmark::State &state)
{
    Panel &p = panel();
    p.setRunning(true);
    p.hide();
    ShareOfCore share(state);
    for (auto _ : state)
        p.tick();
}
BENCHMARK(BM_TickHidden);

// One whole poll tick with the panel shown on "Advanced": the readouts and
// the plot are drawn and put on the screen.
void BM_TickAdvanced(benchmark::State &state)
{
    Panel &p = panel();
    p.setRunning(true);
    p.showAdvanced();
    runPaced(state, [&p] { p.tick(); });
}
BENCHMARK(BM_TickAdvanced)->Iterations(pacedTicks)->Unit(benchmark::kMillisecond);

// The readouts' part of it: both values change on every tick and are put
// on the screen with the live view's frames; the plot is paused, so only
// its points move.
void BM_ReadoutsAdvanced(benchmark::State &state)
{
    Panel &p = panel();
    p.showAdvanced();
    p.setRunning(false);
    runPaced(state, [&p] { p.window.showSensorReadout(511, p.samples.next(), p.samples.next()); });
    p.setRunning(true);
}
BENCHMARK(BM_ReadoutsAdvanced)->Iterations(pacedTicks)->Unit(benchmark::kMillisecond);

// The event loop alone at the same pace: what every paced figure includes.
void BM_IdleAdvanced(benchmark::State &state)
{
    Panel &p = panel();
    p.showAdvanced();
    runPaced(state, [] {});
}
BENCHMARK(BM_IdleAdvanced)->Iterations(pacedTicks)->Unit(benchmark::kMillisecond);

// A day of ticks (8.64 million) through the sensor link, the detector, the
// readouts and the plot, hidden in the tray; resident memory before and
// after shows whether anything grows.
void BM_DayOfTicks(benchmark::State &state)
{
    Panel &p = panel();
    p.setRunning(true);
    p.hide();
    constexpr long ticksPerDay = 24L * 60 * 60 * 100;
    long before = 0;
    long after = 0;
    for (auto _ : state) {
        before = residentKilobytes();
        for (long i = 0; i < ticksPerDay; ++i)
            p.tick();
        after = residentKilobytes();
    }
    state.counters["ticks"] = double(ticksPerDay);
    state.counters["VmRSS_before_kB"] = double(before);
    state.counters["VmRSS_after_kB"] = double(after);
    // What the hidden ticks kept aside goes into the graphs on showing.
    inside(p.window).liveView->showHeldTicks();
    state.counters["points_kept"] = double(inside(p.window).ui->customPlot->graph(0)->dataCount());
}
BENCHMARK(BM_DayOfTicks)->Iterations(1)->Unit(benchmark::kSecond);

// The plot's part of a tick with the window hidden in the tray: the point
// is kept aside for the first tick seen again, nothing is drawn.
void BM_PlotTickHidden(benchmark::State &state)
{
    Panel &p = panel();
    p.setRunning(true);
    p.hide();
    ShareOfCore share(state);
    for (auto _ : state)
        p.feed(511, p.samples.next());
}
BENCHMARK(BM_PlotTickHidden);

// The plot's part of a tick with the panel shown on "Advanced", including
// the paint that puts the drawn plot on the screen.
void BM_PlotTickAdvanced(benchmark::State &state)
{
    Panel &p = panel();
    p.setRunning(true);
    p.showAdvanced();
    runPaced(state, [&p] { p.feed(511, p.samples.next()); });
}
BENCHMARK(BM_PlotTickAdvanced)->Iterations(pacedTicks)->Unit(benchmark::kMillisecond);

// For comparison: the same if the plot were drawn on every tick.
void BM_PlotTickAdvancedReplotEveryTick(benchmark::State &state)
{
    Panel &p = panel();
    p.showAdvanced();
    p.setRunning(false);
    auto *plot = static_cast<LivePlot *>(inside(p.window).ui->customPlot);
    runPaced(state, [&p, plot] {
        p.feed(511, p.samples.next());
        plot->redraw();
    });
    p.setRunning(true);
}
BENCHMARK(BM_PlotTickAdvancedReplotEveryTick)->Iterations(pacedTicks)->Unit(benchmark::kMillisecond);

// One frame's redraw of a full window of points, with and without the
// channel fill.
void BM_Replot(benchmark::State &state)
{
    Panel &p = panel();
    p.showAdvanced();
    p.setRunning(false);
    QCPGraph *band = inside(p.window).ui->customPlot->graph(0);
    QCPGraph *mirror = inside(p.window).ui->customPlot->graph(1);
    const bool fill = state.range(0) != 0;
    if (!fill) {
        band->setChannelFillGraph(nullptr);
        band->setBrush(Qt::NoBrush);
    }
    auto *plot = static_cast<LivePlot *>(inside(p.window).ui->customPlot);
    for (auto _ : state)
        plot->redraw();
    band->setBrush(QBrush(QColor(61, 133, 198, 255)));
    band->setChannelFillGraph(mirror);
    p.setRunning(true);
}
BENCHMARK(BM_Replot)->ArgName("fill")->Arg(1)->Arg(0);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyLook();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
