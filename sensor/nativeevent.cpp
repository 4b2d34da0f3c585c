// Device notifications of the main window.
#include "app/mainwindow.h"

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QMainWindow::nativeEvent(eventType, message, result);
}

bool MainWindow::event(QEvent *event)
{
    return QMainWindow::event(event);
}
