#include "app/mainwindow.h"

void MainWindow::okFunction()
{
    hideToTray();
}

void MainWindow::cancelFunction()
{
    hideToTray();
}

void MainWindow::restoreDefaultsFunction()
{
}

void MainWindow::saveSettings()
{
}

void MainWindow::userChangeHandler(bool)
{
}

void MainWindow::masterSwitchClick()
{
}

void MainWindow::loadSettings(int)
{
}
