// MainWindow's operations of the live view: the window owns the view and
// hands each tick and each click on the plot to it (detect/liveview.h).

#include "app/mainwindow.h"

#include "app/traystatus.h"
#include "detect/liveview.h"
#include "detect/tickcode.h"
#include "panel/liveplot.h"
#include "panel/ui_mainwindow.h"

void MainWindow::setupPlot()
{
    // The panel's plot is always a LivePlot.
    auto *plot = static_cast<LivePlot *>(ui->customPlot);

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

    LiveView::Widgets widgets;
    widgets.plot = plot;
    widgets.band = band;
    widgets.mirror = mirror;
    widgets.rawReadout = ui->USBoutraw;
    widgets.outputReadout = ui->FilterOut;
    widgets.rawCaption = ui->label_4;
    widgets.outputCaption = ui->label_13;
    widgets.trigLevel = ui->TrigLevelSlider;
    widgets.pauseLabel = ui->PauseLabel;
    liveView = new LiveView(widgets, this);
    // Each frame is drawn straight onto the screen.
    connect(liveView, &LiveView::drawPlot, plot, [plot] { plot->redraw(); });
    // While no sensor reports, the readouts' tool tips say why.
    connect(trayStatus, &TrayStatus::guardStateShown, liveView, &LiveView::showSensorState);
}

KESTRIN_TICK_CODE void MainWindow::showSensorReadout(uint baseline, uint raw, uint output)
{
    liveView->showTick(baseline, raw, output);
}

KESTRIN_TICK_CODE void MainWindow::realtimeDataSlot(uint baseline, uint output)
{
    liveView->addPoint(baseline, output);
}

void MainWindow::togglePlotRun()
{
    liveView->togglePause();
}
