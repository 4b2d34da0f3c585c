#pragma once

// Qt's high-DPI scaling, turned on before the application object exists:
// the device pixel ratio follows the screen (Xft.dpi on X11, the GNOME and
// KDE scale settings through it, QT_SCALE_FACTOR where set), so that at 2x
// the fixed-size panel is drawn at twice its size with whole texts, and its
// pictures come from full-size pixmaps. At 1x nothing changes.
void enableHighDpiScaling();
