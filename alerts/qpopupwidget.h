#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

class QMouseEvent;

// The notification popup: a frameless, on-top, shaped and translucent
// window showing one of five pictures.
class QPopupWidget : public QWidget
{
public:
    QPopupWidget();
    ~QPopupWidget() override;

    QString imagePath;
    QPixmap *pixmap = nullptr;
    QPixmap scaledPixmap;
    QString imageList[5];
    qint32 imageCount = 5;
    QRect screenArea;
    qint32 screenWidth = 0;
    qint32 screenHeight = 0;
    float imageAspect = 0;
    float screenAspect = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
