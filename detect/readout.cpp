// The live view's readouts: the raw sample and the detector's output of
// each tick, and the drawings they keep.

#include "detect/liveview.h"

#include <QEvent>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLCDNumber>
#include <QPainter>

#include <cmath>
#include <functional>

#include "detect/tickcode.h"
#include "sensor/guardwatch.h"

namespace {

// A readout draws its segments as antialiased outlines, a few hundred
// thousand instructions a paint, and each new value of the raw readout
// repaints the word-wrapped caption above it, laying its text out again.
// Their drawings are kept, one for each thing shown (a value, a caption's
// text), and painted again as images. A drawing holds only the widget's
// own painting, over a transparent ground: Qt still paints what lies
// beneath and above it as before. Something without a drawing yet is
// painted as usual and drawn for later right after, outside the paint.
class KeptDrawings : public QObject
{
public:
    // shown: what the widget shows now, the key of its drawing.
    KeptDrawings(QWidget *widget, std::function<QString()> shown)
        : QObject(widget), widget(widget), shown(std::move(shown))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || drawing)
            return false;
        // At a fractional scale an image of whole pixels would not lie on
        // the widget's own pixels: paint as usual.
        if (widget->devicePixelRatioF() != std::floor(widget->devicePixelRatioF()))
            return false;
        forgetIfChanged();
        const auto found = drawings.constFind(shown());
        if (found == drawings.constEnd()) {
            if (!drawLater) {
                drawLater = true;
                QMetaObject::invokeMethod(this, [this] { draw(); }, Qt::QueuedConnection);
            }
            return false;
        }
        QPainter painter(widget);
        painter.drawImage(0, 0, *found);
        return true;
    }

private:
    // The drawings hold for one size, scale, palette, font and state.
    void forgetIfChanged()
    {
        const qreal ratio = widget->devicePixelRatioF();
        const QSize size = widget->size() * ratio;
        const qint64 look = widget->palette().cacheKey();
        // Compared as fonts: an unchanged font is the same shared font,
        // where its key would be a new string on every paint.
        const QFont &font = widget->font();
        const bool enabled = widget->isEnabled();
        if (size == drawnSize && ratio == drawnRatio && look == drawnLook && font == drawnFont
            && enabled == drawnEnabled && drawings.size() < MaxDrawings)
            return;
        drawings.clear();
        drawnSize = size;
        drawnRatio = ratio;
        drawnLook = look;
        drawnFont = font;
        drawnEnabled = enabled;
    }

    void draw()
    {
        drawLater = false;
        forgetIfChanged();
        const QString key = shown();
        if (drawings.contains(key))
            return;
        QImage image(drawnSize, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(drawnRatio);
        image.fill(Qt::transparent);
        drawing = true;
        widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        drawing = false;
        drawings.insert(key, image);
    }

    // A quiet room shows a few dozen values; past this many, start again.
    static constexpr int MaxDrawings = 256;

    QWidget *widget;
    std::function<QString()> shown;
    QHash<QString, QImage> drawings;
    QSize drawnSize;
    qreal drawnRatio = 0;
    qint64 drawnLook = 0;
    QFont drawnFont;
    bool drawnEnabled = true;
    bool drawing = false;
    bool drawLater = false;
};

} // namespace

void LiveView::keepDrawings(const Widgets &widgets)
{
    for (QLCDNumber *readout : {widgets.rawReadout, widgets.outputReadout})
        new KeptDrawings(readout, [readout] { return QString::number(readout->value(), 'g', 17); });
    for (QLabel *caption : {widgets.rawCaption, widgets.outputCaption})
        new KeptDrawings(caption, [caption] { return caption->text(); });
}

void LiveView::showSensorState(GuardState state)
{
    QString tip;
    if (state == GuardState::NoSensor)
        tip = QStringLiteral("No sensor (9999: no sample)");
    else if (state == GuardState::SensorFailing)
        tip = QStringLiteral("The sensor sends nothing (9999: no sample)");
    for (QLCDNumber *readout : {rawReadout, outputReadout})
        readout->setToolTip(tip);
}

// Shows an unsigned value as its decimal text. A readout that already shows
// the value is left alone: the same text gives the same value and the same
// digits. A repaint of a readout also repaints the page, the tab frame and
// the word-wrapped label that overlaps it, so a changed readout is drawn
// with the plot's next frame rather than on every tick.
void LiveView::showValue(QLCDNumber *readout, uint value)
{
    if (readout->value() == double(value))
        return;
    holdUntilFrame(readout);
    readout->display(QString::number(value));
}

// While the view cannot be seen, the readouts' newest values are kept
// aside; returns whether they were.
KESTRIN_TICK_CODE bool LiveView::holdReadouts(uint raw, uint output)
{
    if (!held.unseen)
        return false;
    held.readoutsHeld = true;
    held.raw = raw;
    held.output = output;
    return true;
}

KESTRIN_TICK_CODE void LiveView::showTick(uint baseline, uint raw, uint output)
{
    // Readouts that cannot be seen keep only the newest values, shown when
    // they can be seen again.
    if (!holdReadouts(raw, output)) {
        showHeldTicks();
        showValue(rawReadout, raw);
        showValue(outputReadout, output);
    }
    addPoint(baseline, output);
}
