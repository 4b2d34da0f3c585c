#include "qpopupwidget.h"

#include <QMouseEvent>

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
