#include "app/mainwindow.h"

void MainWindow::showSensorReadout(uint, uint, uint)
{
}
