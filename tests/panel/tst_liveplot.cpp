#include <QtTest>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

#include "panel/liveplot.h"

// The live plot's widget and graphs must put on the screen what QCustomPlot's
// own widget and graphs put there for the same plot: the same band, lines,
// gaps and axes, frame after frame. Drawn straight onto the screen, an
// antialiased edge over the background may come out a few levels apart.
class LivePlotTest : public QObject
{
    Q_OBJECT

private slots:
    void samePixels_data();
    void samePixels();
    void mirrorKeepsNoStaleLine();
};

namespace {

struct Band {
    QCPGraph *band;
    QCPGraph *mirror;
};

// A plot like the panel's: a band mirrored about a baseline of 500 over a
// window of keys, filled between its two graphs, inside a full axes box.
template <class Plot, class Graph>
Band setUpPlot(Plot &plot, const QBrush &background)
{
    plot.resize(231, 391);
    plot.setAutoAddPlottableToLegend(false);
    plot.setBackground(background);
    plot.layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    plot.axisRect(0)->setupFullAxesBox(false);
    plot.yAxis->setRange(0, 1023);
    plot.xAxis->setTickLabels(false);
    auto *band = new Graph(plot.xAxis, plot.yAxis);
    band->setPen(QPen(Qt::blue));
    band->setBrush(QBrush(QColor(61, 133, 198, 255)));
    band->setAntialiasedFill(false);
    auto *mirror = new Graph(plot.xAxis, plot.yAxis);
    mirror->setPen(QPen(Qt::blue));
    if constexpr (std::is_same_v<Graph, BandGraph>)
        band->fillTo(mirror);
    else
        band->setChannelFillGraph(mirror);
    auto *line = new QCPItemLine(&plot);
    line->setPen(QPen(Qt::black));
    line->start->setCoords(0, 600);
    line->end->setCoords(500, 600);
    return {band, mirror};
}

// Points [first, first + count) of a noisy band with bursts; every key in
// `gaps` has no sample (NaN in both graphs).
void fill(const Band &graphs, int first, int count, const QVector<int> &gaps)
{
    graphs.band->data()->clear();
    graphs.mirror->data()->clear();
    for (int key = first; key < first + count; ++key) {
        double value = 500 + 12 * std::sin(key * 0.7) + ((key / 40) % 3 == 0 ? 180 * std::sin(key * 0.21) : 0);
        double mirrored = 500 - (value - 500);
        if (gaps.contains(key))
            value = mirrored = qQNaN();
        graphs.band->addData(key, value);
        graphs.mirror->addData(key, mirrored);
    }
    graphs.band->keyAxis()->setRange(first + count - 501, 500, Qt::AlignLeft);
}

// One frame of the plot as it reaches the screen, over a ground of its own.
QImage frame(QCustomPlot &plot)
{
    if (auto *live = dynamic_cast<LivePlot *>(&plot))
        live->redraw();
    else
        plot.replot(QCustomPlot::rpImmediateRefresh);
    QImage image(plot.size(), QImage::Format_RGB32);
    image.fill(QColor(20, 30, 40));
    plot.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The largest difference in any channel of any pixel of two frames.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

void compareFrames(QCustomPlot &live, QCustomPlot &reference)
{
    const QImage a = frame(live), b = frame(reference);
    QCOMPARE(a.size(), b.size());
    const int difference = largestDifference(a, b);
    QVERIFY2(difference <= 3, qPrintable(QStringLiteral("a pixel differs by %1 levels").arg(difference)));
}

} // namespace

void LivePlotTest::samePixels_data()
{
    QTest::addColumn<QBrush>("background");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("gaps");

    QTest::newRow("full window") << QBrush(Qt::gray) << 501 << QVector<int>{};
    QTest::newRow("gaps") << QBrush(Qt::gray) << 501 << QVector<int>{0, 100, 101, 102, 350, 500};
    QTest::newRow("first points") << QBrush(Qt::gray) << 3 << QVector<int>{};
    QTest::newRow("no points") << QBrush(Qt::gray) << 0 << QVector<int>{};
    QTest::newRow("every point a gap") << QBrush(Qt::gray) << 4 << QVector<int>{0, 1, 2, 3};
    QTest::newRow("translucent background") << QBrush(QColor(128, 128, 128, 90)) << 501 << QVector<int>{7};
    QTest::newRow("patterned background") << QBrush(Qt::gray, Qt::Dense4Pattern) << 501 << QVector<int>{};
}

void LivePlotTest::samePixels()
{
    QFETCH(QBrush, background);
    QFETCH(int, count);
    QFETCH(QVector<int>, gaps);

    QCustomPlot reference;
    LivePlot live;
    const Band referenceGraphs = setUpPlot<QCustomPlot, QCPGraph>(reference, background);
    const Band liveGraphs = setUpPlot<LivePlot, BandGraph>(live, background);
    QCOMPARE(QString::fromLatin1(live.metaObject()->className()), QStringLiteral("QCustomPlot"));

    // Two frames of a scrolling window: the second is drawn over the first.
    for (int first : {0, 37}) {
        fill(referenceGraphs, first, count, gaps);
        fill(liveGraphs, first, count, gaps);
        compareFrames(live, reference);
    }
}

void LivePlotTest::mirrorKeepsNoStaleLine()
{
    QCustomPlot reference;
    LivePlot live;
    const Band referenceGraphs = setUpPlot<QCustomPlot, QCPGraph>(reference, QBrush(Qt::gray));
    const Band liveGraphs = setUpPlot<LivePlot, BandGraph>(live, QBrush(Qt::gray));
    fill(referenceGraphs, 0, 501, {});
    fill(liveGraphs, 0, 501, {});
    compareFrames(live, reference);

    // The band hidden: the mirror draws its own new line, not the points
    // the band's fill lent it a frame earlier.
    for (const Band &graphs : {referenceGraphs, liveGraphs}) {
        graphs.band->setVisible(false);
        fill(graphs, 200, 501, {});
    }
    compareFrames(live, reference);

    // The mirror drawn first: it draws its own line on every frame.
    for (QCustomPlot *plot : {static_cast<QCustomPlot *>(&reference), static_cast<QCustomPlot *>(&live)}) {
        plot->graph(0)->setVisible(true);
        plot->graph(1)->setLayer(QStringLiteral("grid"));
    }
    for (int first : {300, 310}) {
        fill(referenceGraphs, first, 501, {});
        fill(liveGraphs, first, 501, {});
        compareFrames(live, reference);
    }
}

QTEST_MAIN(LivePlotTest)
#include "tst_liveplot.moc"
