#include "app/mainwindow.h"

#include <QLCDNumber>

#include "panel/ui_mainwindow.h"

void MainWindow::showSensorReadout(uint baseline, uint raw, uint output)
{
    ui->USBoutraw->display(QString::number(raw));
    ui->FilterOut->display(QString::number(output));
    realtimeDataSlot(baseline, output);
}
