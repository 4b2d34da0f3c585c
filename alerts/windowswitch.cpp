#include "app/mainwindow.h"

void MainWindow::switchWindows()
{
}
