#include "app/mainwindow.h"

#include <QTimerEvent>

void MainWindow::raiseAlert(bool)
{
}

void MainWindow::testActivateAlert()
{
}

void MainWindow::showPopupAlert()
{
}

void MainWindow::showPopupSample()
{
}

void MainWindow::endPopup()
{
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    QMainWindow::timerEvent(event);
}
