#include "app/mainwindow.h"

#include <QBitmap>

#include "alerts/notificationwindow.h"
#include "alerts/popupgeometry.h"
#include "alerts/popupopacity.h"
#include "alerts/qpopupwidget.h"
#include "base/logging.h"
#include "panel/ui_mainwindow.h"

void MainWindow::setupPopup()
{
    // The free area of the primary monitor is taken here only: later
    // changes of the screen or the task bar are not followed.
    popup->screenArea = notificationArea();
    popup->screenWidth = popup->screenArea.width();
    popup->screenHeight = popup->screenArea.height();
    popup->screenAspect = aspectRatio(popup->screenWidth, popup->screenHeight);

    setPopupWindowOpacity(popup, ui->OpacitySlider->value() / 100.0);
    setPopupLocation(ui->PopupLocationSelectMenu->currentIndex());
    setPopupImage(ui->ImageSelectMenu->currentIndex());

    // On top, frameless, and of the window type bits 0x1F.
    popup->setWindowFlags(Qt::WindowFlags(0x4081F));
    popup->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // Showing the desktop (the window switch) leaves it where it is.
    makeNotificationWindow(popup);
}

void MainWindow::setPopupOpacity(int value)
{
    setPopupWindowOpacity(popup, value / 100.0);
}

void MainWindow::setPopupSize(int value)
{
    const QSize size = popupSize(popup->screenWidth, popup->screenHeight,
                                 popup->imageAspect, popup->screenAspect, value);
    popup->resize(size);

    const bool havePicture = popup->pixmap && !popup->pixmap->isNull();
    popup->scaledPixmap = havePicture
        ? popup->pixmap->scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation)
        : QPixmap();
    // The transparent parts of the picture are cut out of the window. A
    // picture without alpha (or none at all) gives no mask: the whole
    // rectangle shows.
    popup->setMask(popup->scaledPixmap.mask());

    setPopupLocation(ui->PopupLocationSelectMenu->currentIndex());
}

void MainWindow::setPopupLocation(int index)
{
    const QRect frame = popup->frameGeometry();
    popup->move(popupTopLeft(popup->screenArea, frame.width(), frame.height(), index));
}

void MainWindow::setPopupImage(int index)
{
    delete popup->pixmap;
    popup->pixmap = nullptr;

    const bool known = index >= 0 && index < popup->imageCount;
    popup->imagePath = popup->imageList[known ? index : 0];
    popup->pixmap = new QPixmap(popup->imagePath);
    if (popup->pixmap->isNull())
        qCWarning(lcAlerts).noquote() << "popup image load fail:" << popup->imagePath;

    popup->setStyleSheet(QStringLiteral("border-image: url(") + popup->imagePath
                         + QStringLiteral(") 0 0 0 0 stretch stretch"));
    // A picture that did not load counts as square, so the sizing below
    // never divides by zero.
    popup->imageAspect = aspectRatio(popup->pixmap->width(), popup->pixmap->height());

    setPopupSize(ui->SizeSlider->value());
    ui->PopupPreviewLabel->setPixmap(*popup->pixmap);
}
