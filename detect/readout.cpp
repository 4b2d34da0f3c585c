#include "app/mainwindow.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QLCDNumber>
#include <QPainter>

#include <cmath>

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

// A readout draws its segments as antialiased outlines, a few hundred
// thousand instructions a paint; the drawings of the values it has shown
// are kept and painted again as images. A drawing holds only the readout's
// own frame and segments, over a transparent ground: Qt still paints what
// lies beneath and above it as before. A value without a drawing yet is
// painted as usual and drawn for later right after, outside the paint.
class ReadoutDrawings : public QObject
{
public:
    explicit ReadoutDrawings(QLCDNumber *readout) : QObject(readout), readout(readout)
    {
        readout->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || drawing)
            return false;
        // At a fractional scale an image of whole pixels would not lie on
        // the readout's own pixels: paint as usual.
        if (readout->devicePixelRatioF() != std::floor(readout->devicePixelRatioF()))
            return false;
        forgetIfChanged();
        const auto found = drawings.constFind(readout->value());
        if (found == drawings.constEnd()) {
            if (!drawLater) {
                drawLater = true;
                QMetaObject::invokeMethod(this, [this] { draw(); }, Qt::QueuedConnection);
            }
            return false;
        }
        QPainter painter(readout);
        painter.drawImage(0, 0, *found);
        return true;
    }

private:
    // The drawings hold for one size, scale, palette and state.
    void forgetIfChanged()
    {
        const qreal ratio = readout->devicePixelRatioF();
        const QSize size = readout->size() * ratio;
        const qint64 look = readout->palette().cacheKey();
        const bool enabled = readout->isEnabled();
        if (size == drawnSize && ratio == drawnRatio && look == drawnLook && enabled == drawnEnabled
            && drawings.size() < MaxDrawings)
            return;
        drawings.clear();
        drawnSize = size;
        drawnRatio = ratio;
        drawnLook = look;
        drawnEnabled = enabled;
    }

    void draw()
    {
        drawLater = false;
        forgetIfChanged();
        if (drawings.contains(readout->value()))
            return;
        QImage image(drawnSize, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(drawnRatio);
        image.fill(Qt::transparent);
        drawing = true;
        readout->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        drawing = false;
        drawings.insert(readout->value(), image);
    }

    // A quiet room shows a few dozen values; past this many, start again.
    static constexpr int MaxDrawings = 256;

    QLCDNumber *readout;
    QHash<double, QImage> drawings;
    QSize drawnSize;
    qreal drawnRatio = 0;
    qint64 drawnLook = 0;
    bool drawnEnabled = true;
    bool drawing = false;
    bool drawLater = false;
};

} // namespace

void keepReadoutDrawings(QLCDNumber *readout)
{
    new ReadoutDrawings(readout);
}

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
