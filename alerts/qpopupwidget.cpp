#include "qpopupwidget.h"

#include <QMouseEvent>

QPopupWidget::QPopupWidget() = default;

QPopupWidget::~QPopupWidget()
{
    delete pixmap;
}

void QPopupWidget::mousePressEvent(QMouseEvent *)
{
    hide();
}
