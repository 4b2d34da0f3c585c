#pragma once

#include <QtGlobal>

class QPopupWidget;

// True where the popup draws its own opacity instead of setting the window
// opacity: in a Wayland session, where GNOME's compositor ignores
// _NET_WM_WINDOW_OPACITY of XWayland clients and a native Wayland client
// has no window opacity at all. There the popup is a translucent top-level
// whose picture is drawn with alpha; elsewhere it is an opaque window with
// the window opacity, as before.
bool popupDrawsOpacity();

// Gives the popup the opacity (0.1 to 1.0) in the way the session allows.
void setPopupWindowOpacity(QPopupWidget *popup, qreal opacity);
