#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <array>

class QCPGraph;
class QCPItemLine;
class QCustomPlot;
class QEvent;
class QLabel;
class QLCDNumber;
class QSlider;
class QWidget;
enum class GuardState;

// The live view on the "Advanced" page: the two readouts of each poll
// tick (the raw sample and the detector's output) and the live plot, the
// output as a band mirrored about the baseline, the trigger band as two
// black lines, and a window of the newest 500 samples that scrolls left as
// samples arrive. The panel's widgets are its own; the view fills them.
//
// The view is put on the screen in frames of four poll ticks, 25 a second,
// and a last frame follows one frame after the last tick. A readout given
// a new value on a tick in between keeps the value (what it reports is the
// tick's own) but is not repainted before the next frame.
//
// While the view cannot be seen (its window hidden or minimised, the other
// page in front), ticks change none of its widgets: the readouts' newest
// values and the points of the newest window are kept aside and put in
// place when the view is shown or on the first tick on which it can be
// seen; the readouts and the plot then hold what every tick put in place
// would have left.
//
// The plot is drawn through drawPlot(), whose receiver draws it as the
// panel's plot draws (LivePlot::redraw).
class LiveView : public QObject
{
    Q_OBJECT

public:
    // The panel's widgets that the view fills.
    struct Widgets {
        // The plot, set up as it looks, with the two graphs of the band: the
        // output and its mirror image about the baseline.
        QCustomPlot *plot = nullptr;
        QCPGraph *band = nullptr;
        QCPGraph *mirror = nullptr;
        QLCDNumber *rawReadout = nullptr;
        QLCDNumber *outputReadout = nullptr;
        // The captions beside the readouts (they keep their drawings too).
        QLabel *rawCaption = nullptr;
        QLabel *outputCaption = nullptr;
        // Its value sets the trigger band.
        QSlider *trigLevel = nullptr;
        // Shown while the plot is paused.
        QLabel *pauseLabel = nullptr;
    };

    // The plot's own state.
    struct PlotState {
        // Key of the newest point: one unit per sample, never reset.
        double sampleKey = 0;
        // False while paused: data, range and lines still move, nothing is drawn.
        bool plotRunning = true;
        // The edges of the trigger band; the plot owns them.
        QCPItemLine *upperTrigLine = nullptr;
        QCPItemLine *lowerTrigLine = nullptr;
        // Ticks since the last redraw; a value at or above the frame interval
        // makes the next tick on which the plot can be seen draw it.
        int ticksSinceDraw = 0;
    };

    // Adds the trigger band's lines to the plot and watches the plot and
    // `window`, the window the view lies in and its parent, for being shown
    // and hidden.
    LiveView(const Widgets &widgets, QWidget *window);

    // One poll tick: the readouts show the raw sample and the output, and
    // the plot gains its point.
    void showTick(uint baseline, uint raw, uint output);
    // The plot's part of a tick alone.
    void addPoint(uint baseline, uint output);
    // Pauses the plot or lets it run again.
    void togglePause();
    // While no sensor reports, the readouts show 9999 (no sample); their
    // tool tips say why.
    void showSensorState(GuardState state);

    // Puts what was kept aside while the view could not be seen in place,
    // whether or not it can be seen now; returns whether there was anything.
    bool showHeldTicks();

    const PlotState &currentPlotState() const { return plotState; }

signals:
    // A frame: the plot is to be drawn now (not while paused).
    void drawPlot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the ticks brought while the view could not be seen: the
    // readouts' newest values and the points of the newest window, in the
    // order they came.
    struct HeldTicks {
        struct Point {
            uint baseline;
            uint output;
        };
        // One window's keys: [sampleKey - 500, sampleKey].
        static constexpr int capacity = 501;

        // Whether the view cannot be seen, kept here so that a hidden tick
        // finds it beside what it holds instead of asking the plot and its
        // window, whose state lies on pages each tick would otherwise bring
        // back after its sleep. Set afresh whenever either is shown, hidden
        // or changes its window state.
        bool unseen = true;
        bool readoutsHeld = false;
        uint raw = 0;
        uint output = 0;
        // The slider's value at the newest held point.
        int level = 0;
        // Points held in all; only the newest `capacity` are kept.
        qint64 pointCount = 0;
        std::array<Point, capacity> points;

        bool any() const { return pointCount > 0 || readoutsHeld; }
    };

    // The readouts (detect/readout.cpp).
    bool holdReadouts(uint raw, uint output);
    void showValue(QLCDNumber *readout, uint value);
    void keepDrawings(const Widgets &widgets);

    // The frames (detect/plot.cpp).
    void holdUntilFrame(QWidget *widget);
    void releaseHeldWidgets();
    void skipFrames();
    void drawFrame();
    void noteViewState();

    PlotState plotState;
    // The slider's value, followed through its signal so that a tick need
    // not ask the slider.
    int trigLevel = 0;

    QCustomPlot *plot;
    QWidget *window;
    QLCDNumber *rawReadout;
    QLCDNumber *outputReadout;
    QLabel *pauseLabel;
    // The two graphs of the band: the plot owns them.
    QCPGraph *bandGraph;
    QCPGraph *mirrorGraph;

    // The readouts changed since the last frame, not repainted before it.
    QVector<QPointer<QWidget>> heldWidgets;
    // Ticks that were not drawn are drawn by this one frame later, in case
    // no further tick comes (the sensor went away): nothing stale stays on
    // the screen. At the regular clock the next frame comes first and stops
    // it.
    QTimer lateFrame;

    // Last, its points at the very end: what a hidden tick touches lies
    // together, in the first lines of the object and one point.
    HeldTicks held;
};
