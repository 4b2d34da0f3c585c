#include "app/mainwindow.h"

void MainWindow::setupPopup()
{
}

void MainWindow::setPopupOpacity(int)
{
}

void MainWindow::setPopupSize(int)
{
}

void MainWindow::setPopupLocation(int)
{
}

void MainWindow::setPopupImage(int)
{
}
