#include "qpopupwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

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
