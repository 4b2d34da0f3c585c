#include "app/mainwindow.h"

void MainWindow::hookForegroundProcess()
{
}

void MainWindow::unhookForegroundProcess()
{
}
