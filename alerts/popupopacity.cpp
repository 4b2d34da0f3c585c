#include "popupopacity.h"

#include "alerts/qpopupwidget.h"
#include "base/platformchoice.h"

bool popupDrawsOpacity()
{
    return inWaylandSession();
}

void setPopupWindowOpacity(QPopupWidget *popup, qreal opacity)
{
    if (!popupDrawsOpacity()) {
        popup->setWindowOpacity(opacity);
        return;
    }
    // Set before the popup's native window exists (its first showing), so
    // the window gets an alpha channel.
    if (!popup->testAttribute(Qt::WA_TranslucentBackground))
        popup->setAttribute(Qt::WA_TranslucentBackground);
    popup->drawnOpacity = opacity;
    popup->update();
}
