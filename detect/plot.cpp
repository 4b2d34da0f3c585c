#include "app/mainwindow.h"

void MainWindow::setupPlot()
{
}

void MainWindow::realtimeDataSlot(uint, uint)
{
}

void MainWindow::togglePlotRun()
{
}
