#include "app/mainwindow.h"

#include <QLCDNumber>

#include "detect/liveframe.h"
#include "panel/ui_mainwindow.h"

namespace {

// Shows an unsigned value as its decimal text. A readout that already shows
// the value is left alone: the same text gives the same value and the same
// digits. A repaint of a readout also repaints the page, the tab frame and
// the word-wrapped label that overlaps it, so a changed readout is drawn
// with the plot's next frame rather than on every tick.
void showValue(QLCDNumber *readout, uint value)
{
    if (readout->value() == double(value))
        return;
    holdUntilFrame(readout);
    readout->display(QString::number(value));
}

} // namespace

void MainWindow::showSensorReadout(uint baseline, uint raw, uint output)
{
    // Readouts that cannot be seen keep only the newest values, shown when
    // they can be seen again.
    if (!holdReadouts(raw, output)) {
        showHeldTicks(*ui);
        showValue(ui->USBoutraw, raw);
        showValue(ui->FilterOut, output);
    }
    realtimeDataSlot(baseline, output);
}
