#include "qpopupwidget.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimerEvent>

namespace {

// A Wayland client has no windows outside the compositor's management.
bool canBypassWindowManager()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

constexpr int raiseEveryMs = 1000;

} // namespace

QPopupWidget::QPopupWidget()
    : imageList{QStringLiteral(":/images/talvo.png"),
                QStringLiteral(":/images/eye.png"),
                QStringLiteral(":/images/exredball.png"),
                QStringLiteral(":/images/exyellow.png"),
                QStringLiteral(":/images/red_alert_tran.png")}
{
}

QPopupWidget::~QPopupWidget()
{
    delete pixmap;
}

void QPopupWidget::showAlert(bool above)
{
    const bool bypass = above && canBypassWindowManager();
    if (aboveEverything() != bypass) {
        // Hides a shown popup and gives it a new native window at the show
        // below: the place, the shape and the opacity are the widget's and
        // go with it.
        const QPoint place = pos();
        setWindowFlag(Qt::X11BypassWindowManagerHint, bypass);
        move(place);
    }
    show();
    if (bypass) {
        raise();
        keepAbove.start(raiseEveryMs, this);
    } else {
        keepAbove.stop();
    }
}

bool QPopupWidget::aboveEverything() const
{
    return windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

void QPopupWidget::hideEvent(QHideEvent *event)
{
    keepAbove.stop();
    QWidget::hideEvent(event);
}

void QPopupWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == keepAbove.timerId())
        raise();
    else
        QWidget::timerEvent(event);
}

void QPopupWidget::mousePressEvent(QMouseEvent *event)
{
    // Any button hides the popup; the alert's timer runs on.
    if (event->button() & Qt::AllButtons)
        hide();
}

void QPopupWidget::paintEvent(QPaintEvent *)
{
    // An opaque popup has its picture drawn as its styled background. A
    // translucent one draws no background, so the picture is drawn here,
    // through the same style sheet, at the popup's opacity.
    if (!testAttribute(Qt::WA_TranslucentBackground))
        return;
    QPainter painter(this);
    painter.setOpacity(drawnOpacity);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
