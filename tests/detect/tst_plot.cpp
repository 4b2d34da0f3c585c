/*
 * Feeds the live plot one tick at a time and checks what each tick leaves behind: the points of
 * both graphs, the trigger lines, the axis ranges and the number of redraws. A tick goes in
 * through the window, and its results are read back from the plot widget and from the live view's
 * state. The cases are linked by what they leave in the shared window, so init() brings the view
 * back on screen, resumes the plot and zeroes the redraw counter before each of them.
 */
#include <QtTest>

#include <QLabel>
#include <QSlider>
#include <QTabWidget>

#include <qcustomplot.h>

#include <memory>

#include "app/mainwindow.h"
#include "detect/detecttesting.h"
#include "detect/liveview.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "support/windowinside.h"

// The cases share one window, whose plot's key is never reset, and read keys
// relative to the newest one.
class PlotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Qt Test runs the slots in the order they are declared. This one must stay first, because it
    // expects an empty plot and a key that has not moved yet.
    void firstPointHasKeyOne();
    void trigLines_data();
    void trigLines();
    void valuesPlottedUnchanged_data();
    void valuesPlottedUnchanged();
    void ticksWithoutSampleAreGaps();
    void sliderMovesLinesOnNextTick();
    void pointsOlderThanWindowAreGone();
    void anyButtonTogglesPause_data();
    void anyButtonTogglesPause();
    void pausedPlotMovesButDrawsNothing();
    void noReplotWhileUnseen_data();
    void noReplotWhileUnseen();
    void seenPlotDrawsEveryFewTicks();
    void windowsKeepTheirOwnView();

private:
    void tick(uint baseline, uint output);
    // With the default values the output equals the baseline, so both graphs get 511 (2 * 511 -
    // 511) and the band has no height.
    void tickMany(int count, uint baseline = 511, uint output = 511);
    QCustomPlot *plot() const { return inside(window).ui->customPlot; }
    // Needs at least one point in the first graph, since it steps back from the end of the data.
    double newestKey() const { return (plot()->graph(0)->data()->constEnd() - 1)->key; }
    void showAdvanced();

    const LiveView::PlotState &currentPlotState() const { return inside(window).liveView->currentPlotState(); }

    // Declared before the window, so it is constructed first and destroyed last.
    FakePlatform platform;
    std::unique_ptr<MainWindow> window;
    // Redraws since the last reset. init() zeroes it, and cases zero it again after steps whose
    // redraws should not count.
    int replots = 0;
};

void PlotTest::initTestCase()
{
    window = std::make_unique<MainWindow>();
    // The signal comes from the plot itself, so a redraw that no tick asked for is counted too.
    connect(plot(), &QCustomPlot::afterReplot, this, [this] { ++replots; });
}

void PlotTest::cleanupTestCase()
{
    window.reset();
}

// The slider's level and the points already plotted stay as the previous case left them, so a case
// that checks the height of the lines sets its own level first.
void PlotTest::init()
{
    showAdvanced();
    // A click toggles, so it is sent only when the plot is paused; an unconditional click would
    // pause a running plot.
    if (!currentPlotState().plotRunning)
        QTest::mouseClick(plot(), Qt::LeftButton);
    replots = 0;
}

// Also undoes hiding, minimising and a change of page. The events are run at the end so that
// drawing caused by showing the window is done before a caller zeroes the counter.
void PlotTest::showAdvanced()
{
    inside(window).ui->ControlTabs->setCurrentWidget(inside(window).ui->tab_2);
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(plot()->isVisible());
    QCoreApplication::processEvents();
}

// The slot is looked up by name and argument types at run time, so renaming it or changing its
// parameters fails here and not in the compiler. The direct connection runs it before the call
// returns, so callers can check the plot straight away.
void PlotTest::tick(uint baseline, uint output)
{
    QVERIFY(QMetaObject::invokeMethod(window.get(), "realtimeDataSlot", Qt::DirectConnection,
                                      Q_ARG(uint, baseline), Q_ARG(uint, output)));
}

// The event loop does not run between ticks, so a redraw counted right after this was made within
// the ticks themselves.
void PlotTest::tickMany(int count, uint baseline, uint output)
{
    for (int i = 0; i < count; ++i)
        tick(baseline, output);
}

void PlotTest::firstPointHasKeyOne()
{
    QVERIFY(inside(window).ui->PauseLabel->isHidden());
    QCOMPARE(plot()->graphCount(), 2);
    QCOMPARE(plot()->graph(0)->dataCount(), 0);

    tick(511, 600);

    QCOMPARE(currentPlotState().sampleKey, 1.0);
    QCOMPARE(plot()->graph(0)->dataCount(), 1);
    QCOMPARE(plot()->graph(0)->data()->constBegin()->key, 1.0);
    QCOMPARE(plot()->graph(0)->data()->constBegin()->value, 600.0);
    QCOMPARE(plot()->graph(1)->data()->constBegin()->key, 1.0);
    // The second graph mirrors the output about the baseline: 2 * 511 - 600 = 422.
    QCOMPARE(plot()->graph(1)->data()->constBegin()->value, 422.0);
    // The axis covers 500 keys and ends at the newest, so at key 1 it starts at 1 - 500 = -499,
    // before any point exists.
    QCOMPARE(plot()->xAxis->range().lower, -499.0);
    QCOMPARE(plot()->xAxis->range().upper, 1.0);
    QCOMPARE(plot()->yAxis->range().lower, 0.0);
    QCOMPARE(plot()->yAxis->range().upper, 1023.0);
}

// The level is a percentage of the baseline, added above and taken off below: level 50 at baseline
// 500 gives 500 + 250 = 750 and 500 - 250 = 250. At level 100 the lower line lies at 0 whatever
// the baseline.
void PlotTest::trigLines_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<uint>("baseline");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");

    QTest::newRow("level 100") << 100 << 511u << 1022.0 << 0.0;
    QTest::newRow("level 1") << 1 << 511u << 511.0 + 5.11 << 511.0 - 5.11;
    QTest::newRow("level 50, baseline 500") << 50 << 500u << 750.0 << 250.0;
    QTest::newRow("level 100, baseline 523") << 100 << 523u << 1046.0 << 0.0;
}

void PlotTest::trigLines()
{
    QFETCH(int, level);
    QFETCH(uint, baseline);
    QFETCH(double, upper);
    QFETCH(double, lower);

    inside(window).ui->TrigLevelSlider->setValue(level);
    tick(baseline, 700);

    const double key = currentPlotState().sampleKey;
    const QCPItemLine *up = currentPlotState().upperTrigLine;
    const QCPItemLine *low = currentPlotState().lowerTrigLine;
    // Each tick moves the same two lines; if it added new ones, the count would grow with every
    // row.
    QCOMPARE(plot()->itemCount(), 2);
    QCOMPARE(up->pen(), QPen(Qt::black));
    QCOMPARE(up->start->coords(), QPointF(key - 500, upper));
    QCOMPARE(up->end->coords(), QPointF(key, upper));
    QCOMPARE(low->start->coords(), QPointF(key - 500, lower));
    QCOMPARE(low->end->coords(), QPointF(key, lower));
}

// The output is unsigned, so -587 arrives as 4294967296 - 587 = 4294966709. The mirrored value
// must be worked out in floating point: in 32-bit unsigned arithmetic 1022 - 4294966709 would wrap
// round to 1609.
void PlotTest::valuesPlottedUnchanged_data()
{
    QTest::addColumn<uint>("baseline");
    QTest::addColumn<uint>("output");
    QTest::addColumn<double>("mirrored");

    QTest::newRow("negative output") << 511u << uint(-587) << 1022.0 - 4294966709.0;
    QTest::newRow("largest") << 523u << 4294967295u << 1046.0 - 4294967295.0;
    QTest::newRow("zero") << 500u << 0u << 1000.0;
}

void PlotTest::valuesPlottedUnchanged()
{
    QFETCH(uint, baseline);
    QFETCH(uint, output);
    QFETCH(double, mirrored);

    tick(baseline, output);

    const auto newest0 = plot()->graph(0)->data()->constEnd() - 1;
    const auto newest1 = plot()->graph(1)->data()->constEnd() - 1;
    QCOMPARE(newest0->key, currentPlotState().sampleKey);
    QCOMPARE(newest0->value, double(output));
    QCOMPARE(newest1->key, currentPlotState().sampleKey);
    QCOMPARE(newest1->value, mirrored);
    // The value axis never rescales.
    QCOMPARE(plot()->yAxis->range().lower, 0.0);
    QCOMPARE(plot()->yAxis->range().upper, 1023.0);
}

// A tick without a sample leaves no point in either graph and nothing of
// the band on the screen; the band goes on with the next sample.
void PlotTest::ticksWithoutSampleAreGaps()
{
    inside(window).ui->TrigLevelSlider->setValue(50);
    tickMany(200, 511, 900);
    // Key of the first tick without a sample; the gap covers this key and the 99 after it. The 500
    // ticks of this case all fit in the window, so the gap and both sides of it are still there at
    // the end.
    const double gapStart = currentPlotState().sampleKey + 1;
    tickMany(100, 511, 9999);
    tickMany(200, 511, 900);

    for (int g = 0; g < 2; ++g) {
        const QSharedPointer<QCPGraphDataContainer> data = plot()->graph(g)->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
            const bool inGap = it->key >= gapStart && it->key < gapStart + 100;
            QCOMPARE(qIsNaN(it->value), inGap);
        }
    }

    // Drawn: the middle of the gap shows the background (and the black
    // trigger lines) from top to bottom; the band is there on either side.
    const QImage image = plot()->toPixmap(plot()->width(), plot()->height()).toImage();
    // The picture is kept for looking at; the checks below read the image in memory.
    const QString artifacts = QString::fromLocal8Bit(qgetenv("KESTRIN_BINARY_DIR")) + "/artifacts";
    QDir().mkpath(artifacts);
    image.save(artifacts + "/plot-gap-without-sample.png");
    const QCPAxis *x = plot()->xAxis;
    const QRect area = plot()->axisRect()->rect();
    // Counts the band's pixels in the column at a key. The image has the widget's own size, so the
    // axis's pixel coordinates can be used in it directly.
    const auto bandPixels = [&](double key) {
        const int column = int(x->coordToPixel(key));
        int count = 0;
        for (int y = area.top() + 2; y < area.bottom() - 2; ++y) {
            const QColor c = image.pixelColor(column, y);
            // The band is blue; background and lines (antialiased) are grey.
            count += c.blue() > c.red() + 40;
        }
        return count;
    };
    // Each key probed lies 50 keys or so from an edge of the gap. Beside the gap the band runs
    // from 1022 - 900 = 122 up to 900, about three quarters of the 0 to 1023 axis, so it must fill
    // more than half the column.
    QCOMPARE(bandPixels(gapStart + 50), 0);
    QVERIFY(bandPixels(gapStart - 50) > area.height() / 2);
    QVERIFY(bandPixels(gapStart + 150) > area.height() / 2);
}

void PlotTest::sliderMovesLinesOnNextTick()
{
    inside(window).ui->TrigLevelSlider->setValue(100);
    tick(500, 500);
    inside(window).ui->TrigLevelSlider->setValue(20);
    // Still 500 + 100 % of 500: moving the slider alone leaves the lines where the last tick put
    // them.
    QCOMPARE(currentPlotState().upperTrigLine->start->coords().y(), 1000.0);
    tick(500, 500);
    QCOMPARE(currentPlotState().upperTrigLine->start->coords().y(), 600.0);
    QCOMPARE(currentPlotState().lowerTrigLine->end->coords().y(), 400.0);
}

void PlotTest::pointsOlderThanWindowAreGone()
{
    const double firstKey = currentPlotState().sampleKey + 1;
    for (int i = 0; i < 1200; ++i)
        tick(511, uint(i));

    const double key = currentPlotState().sampleKey;
    QCOMPARE(key, firstKey + 1199);
    for (int g = 0; g < 2; ++g) {
        const QSharedPointer<QCPGraphDataContainer> data = plot()->graph(g)->data();
        // Both ends of the 500-key window are kept, hence 501 points. Their outputs are 699 to
        // 1199, so the oldest is 1200 - 501 = 699.
        QCOMPARE(data->size(), 501);
        QCOMPARE(data->constBegin()->key, key - 500);
        QCOMPARE(newestKey(), key);
    }
    // The oldest point kept is still the one added at its key.
    QCOMPARE(plot()->graph(0)->data()->constBegin()->value, 1200.0 - 501.0);
    QCOMPARE(plot()->xAxis->range().lower, key - 500);
    QCOMPARE(plot()->xAxis->range().upper, key);
}

void PlotTest::anyButtonTogglesPause_data()
{
    QTest::addColumn<int>("buttonValue");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

// Pauses with one click and resumes with the next, each at a different spot, so the place clicked
// must not matter either.
void PlotTest::anyButtonTogglesPause()
{
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);

    QTest::mousePress(plot(), button, Qt::NoModifier, QPoint(30, 200));
    QTest::mouseRelease(plot(), button, Qt::NoModifier, QPoint(30, 200));
    QVERIFY(!currentPlotState().plotRunning);
    QVERIFY(inside(window).ui->PauseLabel->isVisible());
    QCOMPARE(inside(window).ui->PauseLabel->text(), QStringLiteral("paused - click to run"));

    QTest::mousePress(plot(), button, Qt::NoModifier, QPoint(200, 20));
    QTest::mouseRelease(plot(), button, Qt::NoModifier, QPoint(200, 20));
    QVERIFY(currentPlotState().plotRunning);
    QVERIFY(inside(window).ui->PauseLabel->isHidden());
}

void PlotTest::pausedPlotMovesButDrawsNothing()
{
    inside(window).ui->TrigLevelSlider->setValue(50);
    QTest::mouseClick(plot(), Qt::LeftButton);
    QVERIFY(!currentPlotState().plotRunning);
    QCoreApplication::processEvents();
    // Zeroed only after the events have run, so a redraw still pending from before the pause is
    // not counted.
    replots = 0;

    const double before = currentPlotState().sampleKey;
    tickMany(20, 520, 800);
    QCOMPARE(replots, 0);
    QCOMPARE(currentPlotState().sampleKey, before + 20);
    QCOMPARE(newestKey(), before + 20);
    QCOMPARE(plot()->xAxis->range().upper, before + 20);
    // The lines follow the ticks while paused: 520 + 50 % of 520 = 780.
    QCOMPARE(currentPlotState().upperTrigLine->end->coords(), QPointF(before + 20, 780.0));

    // Resuming draws nothing by itself; the next tick draws the newest window.
    QTest::mouseClick(plot(), Qt::LeftButton);
    QVERIFY(currentPlotState().plotRunning);
    QCOMPARE(replots, 0);
    tick(511, 511);
    QCOMPARE(replots, 1);
}

// The strings are passed on to putLiveViewOutOfSight(), so they must be ones it knows.
void PlotTest::noReplotWhileUnseen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("Settings page") << "settings";
}

void PlotTest::noReplotWhileUnseen()
{
    QFETCH(QString, how);

    // Start right after a drawn frame, so the first tick seen again would
    // not be due by the frame count alone.
    for (int i = 0; i < 4 && replots == 0; ++i)
        tick(511, 511);
    QCOMPARE(replots, 1);

    putLiveViewOutOfSight(*window, how);
    replots = 0;

    const double before = currentPlotState().sampleKey;
    tickMany(10, 511, 900);
    QCOMPARE(replots, 0);
    // The key advances at once even while the points are held back.
    QCOMPARE(currentPlotState().sampleKey, before + 10);
    // The points are kept aside; showing the page puts them in place.
    inside(window).liveView->showHeldTicks();
    QCOMPARE(replots, 0);
    QCOMPARE(newestKey(), before + 10);
    QCOMPARE(plot()->xAxis->range().upper, before + 10);
    QCOMPARE(currentPlotState().lowerTrigLine->end->coords().x(), before + 10);

    showAdvanced();
    // Showing the window may itself redraw the plot, so the count starts afresh; the single tick
    // must then draw exactly once.
    replots = 0;
    tick(511, 511);
    QCOMPARE(replots, 1);
}

void PlotTest::seenPlotDrawsEveryFewTicks()
{
    // At the 10 ms clock the plot must still move 25 times a second.
    tickMany(4);
    // Four ticks of 10 ms make 40 ms, or 25 frames a second. Every group of four must contain a
    // redraw, so an average over all forty would not be enough.
    for (int frame = 0; frame < 10; ++frame) {
        replots = 0;
        tickMany(4);
        QVERIFY2(replots >= 1, "four ticks without a redraw");
    }
}

// Each window has a live view of its own: ticks shown in one leave the
// plot, the key and the readouts of another alone, and one going away
// leaves the other's working.
void PlotTest::windowsKeepTheirOwnView()
{
    inside(window).ui->TrigLevelSlider->setValue(50);
    const double key = currentPlotState().sampleKey;
    {
        // This window is never shown, so its ticks are held and showHeldTicks() is needed before
        // its plot and readouts are read.
        MainWindow other;
        const WindowInside otherInside = inside(other);
        QCustomPlot *otherPlot = otherInside.ui->customPlot;
        otherInside.ui->TrigLevelSlider->setValue(100);

        tickMany(3, 511, 700);
        QCOMPARE(currentPlotState().sampleKey, key + 3);
        QCOMPARE(newestKey(), key + 3);
        QCOMPARE(otherInside.liveView->currentPlotState().sampleKey, 0.0);
        QCOMPARE(otherPlot->graph(0)->dataCount(), 0);

        other.showSensorReadout(500, 600, 650);
        otherInside.liveView->showHeldTicks();
        QCOMPARE(otherInside.liveView->currentPlotState().sampleKey, 1.0);
        QCOMPARE(otherPlot->graph(0)->dataCount(), 1);
        // The other window's own level and baseline count here: 500 + 100 % of 500 = 1000, against
        // 511 + 50 % of 511 = 766.5 in the shared one.
        QCOMPARE(otherInside.liveView->currentPlotState().upperTrigLine->end->coords(), QPointF(1, 1000.0));
        QCOMPARE(otherInside.ui->USBoutraw->intValue(), 600);
        QCOMPARE(currentPlotState().sampleKey, key + 3);
        QCOMPARE(newestKey(), key + 3);
        QCOMPARE(currentPlotState().upperTrigLine->end->coords(), QPointF(key + 3, 766.5));
        QVERIFY(inside(window).ui->USBoutraw->intValue() != 600);
    }
    replots = 0;
    // The other window is destroyed by now. Four ticks are enough to include a frame, and with the
    // three before they bring the key to key + 7.
    tickMany(4, 511, 700);
    QCOMPARE(newestKey(), key + 7);
    QVERIFY(replots >= 1);
}

// Provides a main() with the application object that widgets need. The include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(PlotTest)
#include "tst_plot.moc"
