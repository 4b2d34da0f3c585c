#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;

// The notification popup: a frameless, on-top, shaped and translucent
// window showing one of five pictures. The main window sizes, places and
// dresses it (alerts/popupcontrol.cpp); a press with any button hides it.
class QPopupWidget : public QWidget
{
public:
    QPopupWidget();
    ~QPopupWidget() override;

    QString imagePath;              // resource path of the current picture
    QPixmap *pixmap = nullptr;      // the current picture at full size, owned
    QPixmap scaledPixmap;           // the picture at the popup's size; gives the shape
    QString imageList[5];           // the picture choices, by menu index
    qint32 imageCount = 5;
    QRect screenArea;               // free area of the primary screen
    qint32 screenWidth = 0;
    qint32 screenHeight = 0;
    float imageAspect = 0;          // width / height of pixmap
    float screenAspect = 0;         // screenWidth / screenHeight
    // Where the popup is a translucent top-level (see popupopacity.h), the
    // opacity it draws its picture at; the window opacity then stays 1.
    qreal drawnOpacity = 1.0;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
