// The live plot on the "Advanced" page and the frames of the live view.

#include "detect/liveview.h"

#include <QEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QSlider>

#include <qcustomplot.h>

#include "detect/detection.h"
#include "detect/tickcode.h"
#include "sensor/kestrinmanager.h"

namespace {

// Keys shown at once; the bottom axis spans [sampleKey - 500, sampleKey].
constexpr double windowKeys = 500.0;

// A redraw costs over a millisecond (the channel fill dominates), more than
// a hundred times the rest of a tick, and a new sample moves the band by
// less than a pixel. Drawing every few ticks keeps every point and still
// scrolls smoothly: at the 10 ms poll clock, one redraw in four ticks is
// 25 frames a second.
constexpr int ticksPerFrame = 4;
constexpr int frameMs = ticksPerFrame * KestrinManager::PollIntervalMs;

void showHeldValue(QLCDNumber *readout, uint value)
{
    if (readout->value() != double(value))
        readout->display(QString::number(value));
}

} // namespace

LiveView::LiveView(const Widgets &widgets, QWidget *window)
    : QObject(window)
    , plot(widgets.plot)
    , window(window)
    , rawReadout(widgets.rawReadout)
    , outputReadout(widgets.outputReadout)
    , pauseLabel(widgets.pauseLabel)
    , bandGraph(widgets.band)
    , mirrorGraph(widgets.mirror)
{
    static_assert(HeldTicks::capacity == int(windowKeys) + 1, "the held points are one window's keys");

    // Items register with the plot that is their parent, which owns them.
    plotState.upperTrigLine = new QCPItemLine(plot);
    plotState.upperTrigLine->setPen(QPen(Qt::black));
    plotState.lowerTrigLine = new QCPItemLine(plot);
    plotState.lowerTrigLine->setPen(QPen(Qt::black));

    plotState.ticksSinceDraw = ticksPerFrame;

    lateFrame.setSingleShot(true);
    lateFrame.setInterval(frameMs);
    connect(&lateFrame, &QTimer::timeout, this, [this] {
        if (held.unseen)
            skipFrames();
        else
            drawFrame();
    });

    keepDrawings(widgets);

    trigLevel = widgets.trigLevel->value();
    connect(widgets.trigLevel, &QAbstractSlider::valueChanged, this, [this](int value) { trigLevel = value; });

    // Ticks held while the view could not be seen are put in place as soon
    // as it is shown (window shown, page brought to the front, window no
    // longer minimised), even if no tick comes, and drawn one frame later.
    plot->installEventFilter(this);
    window->installEventFilter(this);
    noteViewState();
}

// Watches the plot being shown or hidden and its window's state: notes
// whether the view can be seen, and puts what was held in place when it
// can be seen again.
bool LiveView::eventFilter(QObject *watched, QEvent *event)
{
    // Qt has set the visibility or the window state by the time it sends
    // these.
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange)
        noteViewState();
    if ((type == QEvent::Show || type == QEvent::WindowStateChange) && !held.unseen && showHeldTicks())
        lateFrame.start();
    return QObject::eventFilter(watched, event);
}

void LiveView::noteViewState()
{
    held.unseen = !plot->isVisible() || window->isMinimized();
}

void LiveView::holdUntilFrame(QWidget *widget)
{
    if (!widget->isVisible() || !widget->updatesEnabled())
        return;
    widget->setUpdatesEnabled(false);
    heldWidgets.append(widget);
}

void LiveView::releaseHeldWidgets()
{
    for (const QPointer<QWidget> &widget : qAsConst(heldWidgets))
        if (widget)
            widget->setUpdatesEnabled(true);
    heldWidgets.clear();
}

// Nothing of the live view can be seen: the first tick seen again draws.
void LiveView::skipFrames()
{
    if (!heldWidgets.isEmpty())
        releaseHeldWidgets();
    if (lateFrame.isActive())
        lateFrame.stop();
    plotState.ticksSinceDraw = ticksPerFrame;
}

void LiveView::drawFrame()
{
    lateFrame.stop();
    plotState.ticksSinceDraw = 0;
    releaseHeldWidgets();
    if (plotState.plotRunning)
        emit drawPlot();
}

bool LiveView::showHeldTicks()
{
    if (!held.any())
        return false;
    if (held.readoutsHeld) {
        showHeldValue(rawReadout, held.raw);
        showHeldValue(outputReadout, held.output);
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
    plot->xAxis->setRange(oldest, windowKeys, Qt::AlignLeft);

    const double base = baseline;
    const double d = base * (held.level / 100.0);
    plotState.upperTrigLine->start->setCoords(oldest, base + d);
    plotState.upperTrigLine->end->setCoords(newest, base + d);
    plotState.lowerTrigLine->start->setCoords(oldest, base - d);
    plotState.lowerTrigLine->end->setCoords(newest, base - d);
    return true;
}

KESTRIN_TICK_CODE void LiveView::addPoint(uint baseline, uint output)
{
    const double base = baseline;
    const double value = output;

    // Unseen, a tick keeps its point for later and draws nothing: the
    // first tick on which the plot can be seen again draws.
    if (held.unseen) {
        if (held.pointCount == 0)
            skipFrames();
        plotState.sampleKey += 1;
        held.points[held.pointCount % HeldTicks::capacity] = {baseline, output};
        ++held.pointCount;
        held.level = trigLevel;
        return;
    }
    showHeldTicks();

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
        if (!lateFrame.isActive())
            lateFrame.start();
        return;
    }
    drawFrame();
}

void LiveView::togglePause()
{
    plotState.plotRunning = !plotState.plotRunning;
    if (plotState.plotRunning) {
        // The next tick draws the newest window at once.
        plotState.ticksSinceDraw = ticksPerFrame;
        pauseLabel->hide();
    } else {
        pauseLabel->show();
    }
}
