#pragma once

#include <QRect>

class QWidget;

// Makes a top-level widget a notification window for the desktop: each
// time before it is shown, the platform readies its native window so that
// showing the desktop leaves it in place and it never takes the focus.
void makeNotificationWindow(QWidget *window);

// Whether the desktop is to be shown while the window is up, from its
// next show on.
void keepThroughShowDesktop(QWidget *window, bool keep);

// Where notification windows go: the free area of the primary monitor (the
// desktop less its panels), inside that monitor, in the toolkit's
// coordinates. Null without a screen.
QRect notificationArea();
