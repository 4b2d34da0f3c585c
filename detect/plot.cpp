// The live plot on the "Advanced" page: the detector output as a band
// mirrored about the baseline, the trigger band as two black lines, and a
// window of the newest 500 samples that scrolls left as samples arrive.

#include "app/mainwindow.h"

#include <QEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QVector>

#include <array>

#include <qcustomplot.h>

#include "detect/detection.h"
#include "detect/liveframe.h"
#include "detect/plotstate.h"
#include "detect/tickcode.h"
#include "panel/liveplot.h"
#include "panel/ui_mainwindow.h"
#include "sensor/kestrinmanager.h"

namespace {

// The plot keeps its state once for the whole process.
PlotState plotState;

// Keys shown at once; the bottom axis spans [sampleKey - 500, sampleKey].
constexpr double windowKeys = 500.0;

// A redraw costs over a millisecond (the channel fill dominates), more than
// a hundred times the rest of a tick, and a new sample moves the band by
// less than a pixel. Drawing every few ticks keeps every point and still
// scrolls smoothly: at the 10 ms poll clock, one redraw in four ticks is
// 25 frames a second.
constexpr int ticksPerFrame = 4;
constexpr int frameMs = ticksPerFrame * KestrinManager::PollIntervalMs;

// The readouts beside the plot take each tick's value at once but are put
// on the screen with the plot's frames (detect/readout.cpp).
QVector<QPointer<QWidget>> heldWidgets;

// Ticks that were not drawn are drawn by this one frame later, in case no
// further tick comes (the sensor went away): nothing stale stays on the
// screen. At the regular clock the next frame comes first and stops it.
QPointer<QTimer> lateFrame;

// The two graphs of the band, looked up once: the plot owns them.
QCPGraph *bandGraph = nullptr;
QCPGraph *mirrorGraph = nullptr;

// The trigger slider's value, followed through its signal so that a tick
// need not ask the slider.
int trigLevel = 0;

// What the ticks brought while the live view could not be seen (hidden,
// minimised, the other page in front): the readouts' newest values and the
// points of the newest window, in the order they came. They are put in
// place at once when the view can be seen again, on the next tick or when
// it is shown: the graphs, the axis, the lines and the readouts then hold
// exactly what they would hold had every tick been put in place.
struct HeldTicks {
    struct Point {
        uint baseline;
        uint output;
    };
    // One window's keys: [sampleKey - 500, sampleKey].
    static constexpr int capacity = int(windowKeys) + 1;

    std::array<Point, capacity> points;
    // Points held in all; only the newest `capacity` are kept.
    qint64 pointCount = 0;
    // The slider's value at the newest held point.
    int level = 0;

    bool readoutsHeld = false;
    uint raw = 0;
    uint output = 0;

    // Whether the view cannot be seen, kept here so that a hidden tick
    // finds it beside what it holds instead of asking the plot and its
    // window, whose state lies on pages each tick would otherwise bring
    // back after its sleep. Set afresh whenever either is shown, hidden or
    // changes its window state (ShownWatch).
    bool unseen = true;

    bool any() const { return pointCount > 0 || readoutsHeld; }
};

HeldTicks held;

// The plot and the window of the live view.
LivePlot *livePlot = nullptr;
QWidget *liveWindow = nullptr;

bool liveViewUnseen()
{
    return held.unseen;
}

void noteLiveViewState()
{
    held.unseen = !livePlot->isVisible() || liveWindow->isMinimized();
}

void releaseHeldWidgets()
{
    for (const QPointer<QWidget> &widget : qAsConst(heldWidgets))
        if (widget)
            widget->setUpdatesEnabled(true);
    heldWidgets.clear();
}

// Nothing of the live view can be seen: the first tick seen again draws.
void skipFrames()
{
    if (!heldWidgets.isEmpty())
        releaseHeldWidgets();
    if (lateFrame && lateFrame->isActive())
        lateFrame->stop();
    plotState.ticksSinceDraw = ticksPerFrame;
}

void drawFrame();

// Watches the plot being shown or hidden and its window's state: notes
// whether the view can be seen, and puts what was held in place when it
// can be seen again.
class ShownWatch : public QObject
{
public:
    ShownWatch(Ui_MainWindow *ui, QObject *parent) : QObject(parent), ui(ui) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt has set the visibility or the window state by the time it
        // sends these.
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange)
            noteLiveViewState();
        if ((type == QEvent::Show || type == QEvent::WindowStateChange) && !liveViewUnseen()
            && showHeldTicks(*ui) && lateFrame)
            lateFrame->start();
        return QObject::eventFilter(watched, event);
    }

private:
    Ui_MainWindow *ui;
};

void drawFrame()
{
    if (lateFrame)
        lateFrame->stop();
    plotState.ticksSinceDraw = 0;
    releaseHeldWidgets();
    if (plotState.plotRunning)
        livePlot->redraw();
}

} // namespace

void holdUntilFrame(QWidget *widget)
{
    if (!widget->isVisible() || !widget->updatesEnabled())
        return;
    widget->setUpdatesEnabled(false);
    heldWidgets.append(widget);
}

const PlotState &currentPlotState()
{
    return plotState;
}

KESTRIN_TICK_CODE bool holdReadouts(uint raw, uint output)
{
    if (!liveViewUnseen())
        return false;
    held.readoutsHeld = true;
    held.raw = raw;
    held.output = output;
    return true;
}

namespace {

void showHeldValue(QLCDNumber *readout, uint value)
{
    if (readout->value() != double(value))
        readout->display(QString::number(value));
}

} // namespace

bool showHeldTicks(Ui_MainWindow &ui)
{
    if (!held.any())
        return false;
    if (held.readoutsHeld) {
        showHeldValue(ui.USBoutraw, held.raw);
        showHeldValue(ui.FilterOut, held.output);
        held.readoutsHeld = false;
    }
    if (held.pointCount == 0)
        return true;

    const int count = int(qMin<qint64>(held.pointCount, HeldTicks::capacity));
    const int first = int((held.pointCount - count) % HeldTicks::capacity);
    const double newest = plotState.sampleKey;
    QVector<double> keys(count), values(count), mirrored(count);
    uint baseline = 0;
    for (int i = 0; i < count; ++i) {
        const HeldTicks::Point &point = held.points[(first + i) % HeldTicks::capacity];
        const double base = point.baseline;
        const double value = point.output;
        keys[i] = newest - (count - 1 - i);
        if (point.output == NoSample) {
            values[i] = qQNaN();
            mirrored[i] = qQNaN();
        } else {
            values[i] = value;
            mirrored[i] = base - (value - base);
        }
        baseline = point.baseline;
    }
    held.pointCount = 0;

    const double oldest = newest - windowKeys;
    bandGraph->addData(keys, values, true);
    mirrorGraph->addData(keys, mirrored, true);
    bandGraph->data()->removeBefore(oldest);
    mirrorGraph->data()->removeBefore(oldest);
    ui.customPlot->xAxis->setRange(oldest, windowKeys, Qt::AlignLeft);

    const double base = baseline;
    const double d = base * (held.level / 100.0);
    plotState.upperTrigLine->start->setCoords(oldest, base + d);
    plotState.upperTrigLine->end->setCoords(newest, base + d);
    plotState.lowerTrigLine->start->setCoords(oldest, base - d);
    plotState.lowerTrigLine->end->setCoords(newest, base - d);
    return true;
}

void MainWindow::setupPlot()
{
    QCustomPlot *plot = ui->customPlot;

    // The legend stays hidden; without items it is not laid out on every
    // redraw either.
    plot->setAutoAddPlottableToLegend(false);
    // The graphs addGraph() would make, named as it names them.
    auto *band = new BandGraph(plot->xAxis, plot->yAxis);
    band->setName(QStringLiteral("Graph 0"));
    band->setPen(QPen(Qt::blue));
    band->setBrush(QBrush(QColor(61, 133, 198, 255)));
    band->setAntialiasedFill(false);
    auto *mirror = new BandGraph(plot->xAxis, plot->yAxis);
    mirror->setName(QStringLiteral("Graph 1"));
    mirror->setPen(QPen(Qt::blue));
    band->fillTo(mirror);
    bandGraph = band;
    mirrorGraph = mirror;
    // The panel's plot is always a LivePlot.
    livePlot = static_cast<LivePlot *>(plot);
    liveWindow = this;
    held = HeldTicks();

    plot->setBackground(QBrush(Qt::gray));
    // Each paint covers the whole plot with that solid background, so what
    // lies under it (page, tab frame, window) need not be drawn first.
    plot->setAttribute(Qt::WA_OpaquePaintEvent);
    // The overlay layer only ever holds a selection rectangle, which this
    // plot never shows: sharing the buffer below saves clearing and
    // blending a second image whenever replot() draws through the buffers.
    plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    plot->axisRect(0)->setupFullAxesBox(false);
    plot->yAxis->setRange(0, 1023);
    // The default ticker keeps the tick marks; only their labels go.
    plot->xAxis->setTickLabels(false);

    // Items register with the plot that is their parent, which owns them.
    plotState.upperTrigLine = new QCPItemLine(plot);
    plotState.upperTrigLine->setPen(QPen(Qt::black));
    plotState.lowerTrigLine = new QCPItemLine(plot);
    plotState.lowerTrigLine->setPen(QPen(Qt::black));

    plotState.ticksSinceDraw = ticksPerFrame;

    lateFrame = new QTimer(plot);
    lateFrame->setSingleShot(true);
    lateFrame->setInterval(frameMs);
    connect(lateFrame, &QTimer::timeout, this, [this] {
        if (liveViewUnseen())
            skipFrames();
        else
            drawFrame();
    });

    for (QLCDNumber *readout : {ui->USBoutraw, ui->FilterOut})
        keepDrawings(readout);
    for (QLabel *caption : {ui->label_4, ui->label_13})
        keepDrawings(caption);

    trigLevel = ui->TrigLevelSlider->value();
    connect(ui->TrigLevelSlider, &QAbstractSlider::valueChanged, this, [](int value) { trigLevel = value; });

    // Ticks held while the view could not be seen are put in place as soon
    // as it is shown (window shown, page brought to the front, window no
    // longer minimised), even if no tick comes, and drawn one frame later.
    auto *shownWatch = new ShownWatch(ui, plot);
    plot->installEventFilter(shownWatch);
    installEventFilter(shownWatch);
    noteLiveViewState();
}

KESTRIN_TICK_CODE void MainWindow::realtimeDataSlot(uint baseline, uint output)
{
    QCustomPlot *plot = ui->customPlot;
    const double base = baseline;
    const double value = output;

    // Unseen, a tick keeps its point for later and draws nothing: the
    // first tick on which the plot can be seen again draws.
    if (liveViewUnseen()) {
        if (held.pointCount == 0)
            skipFrames();
        plotState.sampleKey += 1;
        held.points[held.pointCount % HeldTicks::capacity] = {baseline, output};
        ++held.pointCount;
        held.level = trigLevel;
        return;
    }
    showHeldTicks(*ui);

    plotState.sampleKey += 1;
    const double key = plotState.sampleKey;
    const double oldest = key - windowKeys;

    // A tick without a sample is a gap in both graphs (QCustomPlot breaks
    // lines and fills at a NaN), not a band over the whole height that
    // would look like the strongest motion. The readouts still say 9999.
    if (output == NoSample) {
        bandGraph->addData(key, qQNaN());
        mirrorGraph->addData(key, qQNaN());
    } else {
        bandGraph->addData(key, value);
        mirrorGraph->addData(key, base - (value - base));
    }
    // Keys left of the window are never shown again.
    bandGraph->data()->removeBefore(oldest);
    mirrorGraph->data()->removeBefore(oldest);

    plot->xAxis->setRange(oldest, windowKeys, Qt::AlignLeft);

    const double d = base * (trigLevel / 100.0);
    plotState.upperTrigLine->start->setCoords(oldest, base + d);
    plotState.upperTrigLine->end->setCoords(key, base + d);
    plotState.lowerTrigLine->start->setCoords(oldest, base - d);
    plotState.lowerTrigLine->end->setCoords(key, base - d);

    // A paused plot is not redrawn, but its frames still show the readouts.
    if (++plotState.ticksSinceDraw < ticksPerFrame) {
        if (lateFrame && !lateFrame->isActive())
            lateFrame->start();
        return;
    }
    drawFrame();
}

void MainWindow::togglePlotRun()
{
    plotState.plotRunning = !plotState.plotRunning;
    if (plotState.plotRunning) {
        // The next tick draws the newest window at once.
        plotState.ticksSinceDraw = ticksPerFrame;
        ui->PauseLabel->hide();
    } else {
        ui->PauseLabel->show();
    }
}
