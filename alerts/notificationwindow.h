#pragma once

#include <QRect>

class QWidget;

// Makes a top-level widget a notification window for the desktop: each
// time before it is shown, the platform readies its native window so that
// showing the desktop leaves it in place and it never takes the focus.
void makeNotificationWindow(QWidget *window);

// Where notification windows go: the free area of the primary monitor (the
// desktop less its panels), inside that monitor, in the toolkit's
// coordinates. Null without a screen.
QRect notificationArea();
