#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

class QHideEvent;
class QMouseEvent;
class QPaintEvent;
class QTimerEvent;

// The notification popup: a frameless, on-top, shaped and translucent
// window showing one of five pictures. The main window sizes, places and
// dresses it (alerts/popupcontrol.cpp); a press with any button hides it.
class QPopupWidget : public QWidget
{
public:
    QPopupWidget();
    ~QPopupWidget() override;

    // Shows the popup where it is placed. Above everything (over a
    // full-screen window) it is a window the window manager does not
    // manage (on X11 and XWayland: override-redirect), which keeps its own
    // place above every managed window and never takes the focus; it is
    // raised again every second while it shows. Otherwise it is the
    // desktop's on-top notification window.
    void showAlert(bool aboveEverything);
    // Is it shown (or to be shown) above everything?
    bool aboveEverything() const;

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
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer keepAbove;
};
