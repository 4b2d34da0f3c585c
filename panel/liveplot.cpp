#include "liveplot.h"

#include <QPaintEvent>

LivePlot::LivePlot(QWidget *parent) : QCustomPlot(parent)
{
    // replot() draws through the paint buffers; they are not drawn on the
    // screen here, but count as a drawing for the graphs' lent points.
    QObject::connect(this, &QCustomPlot::beforeReplot, this, [this] { ++drawings; });
}

void LivePlot::redraw()
{
    if (mReplotting)
        return;
    mReplotting = true;
    emit beforeReplot();
    repaint();
    emit afterReplot();
    mReplotting = false;
}

void LivePlot::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    // The background first and without antialiasing: the raster engine
    // then fills the whole-pixel rectangle in one pass instead of through
    // its antialiasing rasteriser, with the same pixels.
    if (mBackgroundBrush.style() != Qt::NoBrush)
        painter.fillRect(mViewport, mBackgroundBrush);
    // As on QCustomPlot's paint buffers: in Qt 5 the raster engine
    // antialiases everything drawn with this hint, whatever each element
    // asks for, and the plot's look depends on it.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    painter.setRenderHint(QPainter::HighQualityAntialiasing);
    QT_WARNING_POP
    draw(&painter);
}

void LivePlot::draw(QCPPainter *painter)
{
    ++drawings;
    QCustomPlot::draw(painter);
}

BandGraph::BandGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void BandGraph::fillTo(BandGraph *other)
{
    livePlot = dynamic_cast<LivePlot *>(mParentPlot);
    mirror = other;
    other->livePlot = dynamic_cast<LivePlot *>(other->mParentPlot);
    setChannelFillGraph(other);
}

bool BandGraph::canDrawLent() const
{
    return livePlot && lentIn == livePlot->drawingNumber() && mLineStyle == lsLine && mScatterStyle.isNone()
        && mBrush.style() == Qt::NoBrush && mSelection.isEmpty() && mKeyAxis && mValueAxis
        && mKeyAxis.data()->range().size() > 0 && !mDataContainer->isEmpty();
}

void BandGraph::drawFill(QCPPainter *painter, QVector<QPointF> *lines) const
{
    if (!livePlot || !mirror || mChannelFillGraph.data() != mirror) {
        QCPGraph::drawFill(painter, lines);
        return;
    }
    // QCPGraph::drawFill with a channel fill graph, keeping the mirror's
    // points for its line.
    if (mLineStyle == lsImpulse)
        return;
    if (painter->brush().style() == Qt::NoBrush || painter->brush().color().alpha() == 0)
        return;
    applyFillAntialiasingHint(painter);
    const QVector<QCPDataRange> segments = getNonNanSegments(lines, keyAxis()->orientation());
    QVector<QPointF> &otherLines = mirror->lentLines;
    mirror->getLines(&otherLines, QCPDataRange(0, mirror->dataCount()));
    mirror->lentIn = livePlot->drawingNumber();
    if (otherLines.isEmpty())
        return;
    const QVector<QCPDataRange> otherSegments = getNonNanSegments(&otherLines, mirror->keyAxis()->orientation());
    const QVector<QPair<QCPDataRange, QCPDataRange>> segmentPairs =
        getOverlappingSegments(segments, lines, otherSegments, &otherLines);
    for (const QPair<QCPDataRange, QCPDataRange> &pair : segmentPairs)
        painter->drawPolygon(getChannelFillPolygon(lines, pair.first, &otherLines, pair.second));
}

void BandGraph::draw(QCPPainter *painter)
{
    if (!canDrawLent()) {
        QCPGraph::draw(painter);
        return;
    }
    // What QCPGraph::draw does for one unselected line without fill or
    // scatters, from the lent points.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(mPen);
    drawLinePlot(painter, lentLines);
    if (mSelectionDecorator)
        mSelectionDecorator->drawDecoration(painter, selection());
}
