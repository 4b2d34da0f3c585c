#pragma once
// The live plot's widget and graphs: QCustomPlot's drawing, for less work on
// each of the 25 frames a second.

#include <QVector>

#include <qcustomplot.h>

// A QCustomPlot that paints its background and layers straight onto the
// screen. QCustomPlot's replot() draws the layers into an image of the
// plot's size, cleared to transparent, and each paint then blends that
// image over the background; redraw() skips the image: one clear and one
// copy of the whole plot fewer per frame. What the plot shows is the same
// (an antialiased edge over the background can come out a few levels
// of 255 apart). replot() still works as QCustomPlot's. (No Q_OBJECT: it
// adds nothing to the meta-object and is a QCustomPlot to everyone.)
class LivePlot : public QCustomPlot
{
public:
    explicit LivePlot(QWidget *parent = nullptr);

    // Draws the plot now, as replot(rpRefreshHint) does (with QCustomPlot's
    // default immediate refresh), emitting beforeReplot() and afterReplot().
    void redraw();

    // Changes at the start of every drawing of the plot's layers.
    quint64 drawingNumber() const { return drawings; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void draw(QCPPainter *painter) override;

private:
    quint64 drawings = 0;
};

// A graph of the band: filled to its mirror graph, which is drawn after it.
// QCustomPlot turns the mirror's data into pixel points twice per drawing,
// once for the band's fill and once for the mirror's own line; in a
// LivePlot the mirror draws its line from the points the fill has just
// computed in the same drawing.
class BandGraph : public QCPGraph
{
public:
    BandGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // Fills the area between this graph and `mirror` with this graph's
    // brush, as setChannelFillGraph(mirror) does.
    void fillTo(BandGraph *mirror);

protected:
    void draw(QCPPainter *painter) override;
    void drawFill(QCPPainter *painter, QVector<QPointF> *lines) const override;

private:
    // Whether the lent points are this graph's own line as QCPGraph::draw
    // would compute it in this drawing: lent in it, one unselected line,
    // no fill and no scatters.
    bool canDrawLent() const;

    LivePlot *livePlot = nullptr;
    BandGraph *mirror = nullptr;
    // On the mirror: its pixel points as the band's fill computed them, and
    // the drawing they were computed in.
    mutable QVector<QPointF> lentLines;
    mutable quint64 lentIn = 0;
};
