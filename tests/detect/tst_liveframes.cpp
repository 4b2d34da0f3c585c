// The live view on "Advanced" is drawn in frames: the readouts take every
// tick's value at once, the plot every tick's point, and the screen shows
// them at the next frame, with a last frame after the last tick.
#include <QtTest>

#include <QLCDNumber>
#include <QLabel>
#include <QTabWidget>

#include <qcustomplot.h>

#include <memory>

#include "app/mainwindow.h"
#include "app/traystatus.h"
#include "detect/detecttesting.h"
#include "detect/liveview.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "support/windowinside.h"

Q_DECLARE_METATYPE(GuardState)

namespace {

// Records the value each readout had whenever it was painted.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *watched) { watched->installEventFilter(this); }

    QList<double> values;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            values << static_cast<QLCDNumber *>(watched)->value();
        return false;
    }
};

} // namespace

class LiveFramesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void valuesExactEveryTick_data();
    void valuesExactEveryTick();
    void lastTickDrawnAfterTicksStop_data();
    void lastTickDrawnAfterTicksStop();
    void repaintsCoalesced();
    void heldReadoutDrawnWhenShownAgain();
    void unseenTicksPutInPlaceWhenShown_data();
    void readoutsDrawnAsEver();
    void unseenTicksPutInPlaceWhenShown();
    void readoutTipsSayWhenNoSensorReports_data();
    void readoutTipsSayWhenNoSensorReports();

private:
    QLCDNumber *raw() const { return inside(window).ui->USBoutraw; }
    QLCDNumber *output() const { return inside(window).ui->FilterOut; }
    QCustomPlot *plot() const { return inside(window).ui->customPlot; }
    void showAdvanced();
    void setRunning(bool running);
    // Ticks with unchanging values until a frame has drawn the plot, so the
    // next tick falls between frames.
    void tickToFrame();
    // The live view relative to the newest key: both graphs' points, the
    // axis range, the lines and the readouts' values.
    QStringList liveView() const;

    const LiveView::PlotState &currentPlotState() const { return inside(window).liveView->currentPlotState(); }

    FakePlatform platform;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PaintRecorder> rawPaints;
    std::unique_ptr<PaintRecorder> outputPaints;
    int replots = 0;
    double keyAtReplot = 0;
};

void LiveFramesTest::initTestCase()
{
    window = std::make_unique<MainWindow>();
    rawPaints = std::make_unique<PaintRecorder>(raw());
    outputPaints = std::make_unique<PaintRecorder>(output());
    connect(plot(), &QCustomPlot::afterReplot, this, [this] {
        ++replots;
        keyAtReplot = currentPlotState().sampleKey;
    });
}

void LiveFramesTest::cleanupTestCase()
{
    rawPaints.reset();
    outputPaints.reset();
    window.reset();
}

void LiveFramesTest::init()
{
    showAdvanced();
    setRunning(true);
    rawPaints->values.clear();
    outputPaints->values.clear();
    replots = 0;
}

void LiveFramesTest::showAdvanced()
{
    inside(window).ui->ControlTabs->setCurrentWidget(inside(window).ui->tab_2);
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
}

void LiveFramesTest::setRunning(bool running)
{
    if (currentPlotState().plotRunning != running)
        QTest::mouseClick(plot(), Qt::LeftButton);
    QCOMPARE(currentPlotState().plotRunning, running);
}

void LiveFramesTest::tickToFrame()
{
    setRunning(true);
    const int before = replots;
    for (int i = 0; i < 8 && replots == before; ++i)
        window->showSensorReadout(511, 511, 511);
    QVERIFY(replots > before);
    QCoreApplication::processEvents();
}

void LiveFramesTest::valuesExactEveryTick_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("Advanced") << "advanced";
    QTest::newRow("paused") << "paused";
    QTest::newRow("Settings page") << "settings";
    QTest::newRow("hidden") << "hidden";
}

// Whatever is drawn, each readout reports its tick's value right after the
// tick, and each tick's point is in the plot.
void LiveFramesTest::valuesExactEveryTick()
{
    QFETCH(QString, view);
    if (view == "paused")
        setRunning(false);
    else if (view == "settings")
        inside(window).ui->ControlTabs->setCurrentWidget(inside(window).ui->tab);
    else if (view == "hidden")
        window->hide();
    QCoreApplication::processEvents();

    // Repeats, the no-sample value and the pattern of a negative output.
    const QList<QPair<uint, uint>> ticks{{511, 511}, {517, 511}, {517, 512}, {504, 512}, {9999, 9999},
                                         {0, 4294966709u}, {0, 4294966709u}, {65535, 0}, {511, 511}};
    for (const auto &tick : ticks) {
        const double key = currentPlotState().sampleKey + 1;
        window->showSensorReadout(511, tick.first, tick.second);
        // A view that cannot be seen is read as showing it would put it.
        if (view == "settings" || view == "hidden")
            inside(window).liveView->showHeldTicks();
        QCOMPARE(raw()->value(), double(tick.first));
        QCOMPARE(output()->value(), double(tick.second));
        QCOMPARE((plot()->graph(0)->data()->constEnd() - 1)->key, key);
        const double plotted = (plot()->graph(0)->data()->constEnd() - 1)->value;
        // A tick without a sample is a gap in the plot.
        if (tick.second == 9999)
            QVERIFY(qIsNaN(plotted));
        else
            QCOMPARE(plotted, double(tick.second));
        QCoreApplication::processEvents();
    }
    QCOMPARE(raw()->intValue(), 511);
    QCOMPARE(output()->intValue(), 511);
}

void LiveFramesTest::lastTickDrawnAfterTicksStop_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("running") << true;
    QTest::newRow("paused") << false;
}

// When ticks stop between frames (the sensor went away), the screen still
// comes to show the last tick: readouts, and the plot unless paused.
void LiveFramesTest::lastTickDrawnAfterTicksStop()
{
    QFETCH(bool, running);
    tickToFrame();
    setRunning(running);
    rawPaints->values.clear();
    outputPaints->values.clear();
    replots = 0;

    window->showSensorReadout(511, 600, 700);
    const double lastKey = currentPlotState().sampleKey;

    QTRY_VERIFY_WITH_TIMEOUT(!rawPaints->values.isEmpty() && rawPaints->values.last() == 600.0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!outputPaints->values.isEmpty() && outputPaints->values.last() == 700.0, 10000);
    if (running) {
        QTRY_COMPARE_WITH_TIMEOUT(replots, 1, 10000);
        QCOMPARE(keyAtReplot, lastKey);
    } else {
        QCOMPARE(replots, 0);
    }
}

// A readout whose value changes on every tick is not repainted on every
// tick: at the 10 ms clock, one frame in four ticks.
void LiveFramesTest::repaintsCoalesced()
{
    tickToFrame();
    rawPaints->values.clear();
    const int ticks = 16;
    for (int i = 1; i <= ticks; ++i) {
        window->showSensorReadout(511, uint(600 + i), 511);
        QCoreApplication::processEvents();
        QCOMPARE(raw()->value(), double(600 + i));
    }
    QVERIFY2(rawPaints->values.size() <= ticks / 2, qPrintable(QString::number(rawPaints->values.size())));
    QVERIFY(!rawPaints->values.isEmpty());
    // Every frame shows the newest value of its moment.
    for (double value : qAsConst(rawPaints->values))
        QVERIFY(value > 600 && value <= 600 + ticks);
}

// A readout changed just before the window went to the tray is drawn with
// its newest value when the window is shown again, even with no tick.
void LiveFramesTest::heldReadoutDrawnWhenShownAgain()
{
    tickToFrame();
    window->showSensorReadout(511, 733, 511);
    window->hide();
    QCoreApplication::processEvents();
    rawPaints->values.clear();

    showAdvanced();
    QTRY_VERIFY_WITH_TIMEOUT(!rawPaints->values.isEmpty(), 10000);
    QCOMPARE(rawPaints->values.last(), 733.0);
}

QStringList LiveFramesTest::liveView() const
{
    const double key = currentPlotState().sampleKey;
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    QStringList view;
    for (int g = 0; g < 2; ++g) {
        const QSharedPointer<QCPGraphDataContainer> data = plot()->graph(g)->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it)
            view << QString("graph %1 at %2: %3").arg(g).arg(number(it->key - key), number(it->value));
    }
    view << "range " + number(plot()->xAxis->range().lower - key) + " " + number(plot()->xAxis->range().upper - key);
    for (const QCPItemLine *line : {currentPlotState().upperTrigLine, currentPlotState().lowerTrigLine})
        view << QString("line %1,%2 to %3,%4")
                    .arg(number(line->start->coords().x() - key), number(line->start->coords().y()),
                         number(line->end->coords().x() - key), number(line->end->coords().y()));
    view << "readouts " + number(raw()->value()) + " " + number(output()->value());
    return view;
}

void LiveFramesTest::unseenTicksPutInPlaceWhenShown_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("running");
    QTest::newRow("hidden, fewer than a window") << "hidden" << 30 << true;
    QTest::newRow("hidden, more than a window") << "hidden" << 700 << true;
    QTest::newRow("minimised") << "minimised" << 120 << true;
    QTest::newRow("Settings page") << "settings" << 600 << true;
    QTest::newRow("Settings page, paused") << "settings" << 80 << false;
}

// Ticks that come while the view cannot be seen leave, once it is shown,
// exactly what they leave when the view is seen all along; the screen shows
// them even if no further tick comes.
void LiveFramesTest::unseenTicksPutInPlaceWhenShown()
{
    QFETCH(QString, view);
    QFETCH(int, ticks);
    QFETCH(bool, running);
    inside(window).ui->TrigLevelSlider->setValue(37);

    // Values of all kinds: the no-sample value, a negative output, a moving
    // baseline; a window's worth of other values comes first.
    const auto play = [this](int count, int seed) {
        for (int i = 0; i < count; ++i) {
            const int n = i + seed;
            const uint output = n % 13 == 0 ? 9999u : n % 29 == 0 ? uint(-587) : uint(400 + n * 53 % 300);
            window->showSensorReadout(uint(500 + n % 24), uint(500 + n * 37 % 100), output);
        }
    };

    play(501, 0);
    setRunning(running);
    play(ticks, 1000);
    const QStringList seenAllAlong = liveView();

    setRunning(true);
    play(501, 0);
    setRunning(running);
    putLiveViewOutOfSight(*window, view);
    replots = 0;
    play(ticks, 1000);
    QCOMPARE(replots, 0);
    const double lastKey = currentPlotState().sampleKey;

    rawPaints->values.clear();
    showAdvanced();
    QCOMPARE(liveView(), seenAllAlong);
    QTRY_VERIFY_WITH_TIMEOUT(!rawPaints->values.isEmpty(), 10000);
    QCOMPARE(rawPaints->values.last(), raw()->value());
    if (running) {
        QTRY_COMPARE_WITH_TIMEOUT(replots, 1, 10000);
        QCOMPARE(keyAtReplot, lastKey);
    } else {
        QTest::qWait(100);
        QCOMPARE(replots, 0);
    }
}

// A readout paints a value it has shown before from its kept drawing, and
// a caption its text: pixel for pixel what a widget drawing it afresh
// shows, for something new and something seen again.
void LiveFramesTest::readoutsDrawnAsEver()
{
    // The widget as drawn now and once more after the event loop has run
    // (when a drawing not yet kept has been made), against the fresh one.
    const auto drawnAsFresh = [](QWidget *widget, QWidget *fresh) {
        const QImage expected = fresh->grab().toImage();
        return widget->grab().toImage() == expected
            && (QCoreApplication::processEvents(), widget->grab().toImage() == expected);
    };

    QLCDNumber fresh(inside(window).ui->tab_2);
    fresh.setGeometry(raw()->geometry());
    fresh.setSmallDecimalPoint(false);
    fresh.setDigitCount(4);
    fresh.hide();
    for (uint value : {511u, 512u, 9999u, 511u, 4294966709u, 0u, 512u}) {
        const QString text = QString::number(value);
        raw()->display(text);
        fresh.display(text);
        QVERIFY2(drawnAsFresh(raw(), &fresh), qPrintable(text));
    }

    // The caption above the raw readout, with its own text and another.
    QLabel *caption = inside(window).ui->label_4;
    QLabel freshCaption(inside(window).ui->tab_2);
    freshCaption.setGeometry(caption->geometry());
    freshCaption.setWordWrap(true);
    freshCaption.hide();
    const QString text = caption->text();
    for (const QString &shown : {text, QStringLiteral("Raw"), text}) {
        caption->setText(shown);
        freshCaption.setText(shown);
        QVERIFY2(drawnAsFresh(caption, &freshCaption), qPrintable(shown));
    }

    // Given another font, the caption is drawn in it, not from a drawing
    // kept for the text in the old one.
    const QFont font = caption->font();
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() + 3);
    caption->setFont(larger);
    freshCaption.setFont(larger);
    const bool drawnInLarger = drawnAsFresh(caption, &freshCaption);
    caption->setFont(font);
    QVERIFY(drawnInLarger);
}

void LiveFramesTest::readoutTipsSayWhenNoSensorReports_data()
{
    QTest::addColumn<GuardState>("state");
    QTest::addColumn<QString>("tip");
    QTest::newRow("no sensor") << GuardState::NoSensor << "No sensor (9999: no sample)";
    QTest::newRow("failing") << GuardState::SensorFailing << "The sensor sends nothing (9999: no sample)";
    QTest::newRow("guarding") << GuardState::Guarding << "";
    QTest::newRow("alerts off") << GuardState::AlertsOff << "";
}

// 9999 reads like a value: while no sensor reports, the readouts' tool tips
// say so, and they go once one does.
void LiveFramesTest::readoutTipsSayWhenNoSensorReports()
{
    QFETCH(GuardState, state);
    QFETCH(QString, tip);
    inside(window).trayStatus->showGuardState(GuardState::NoSensor, QString());
    inside(window).trayStatus->showGuardState(state, QStringLiteral("Talvo, Kestrin, serial 0001"));
    QCOMPARE(raw()->toolTip(), tip);
    QCOMPARE(output()->toolTip(), tip);
}

QTEST_MAIN(LiveFramesTest)
#include "tst_liveframes.moc"
