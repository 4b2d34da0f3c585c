#pragma once

class QWidget;

// Where the desktop has no system tray (GNOME without its AppIndicator
// extension), tells the user once per start that the program keeps running
// minimised and how to get a tray: as a desktop notification, or lacking a
// notification server, in a message box over the given window. The check
// is made a moment after start, so a tray that comes up with the session
// counts.
void announceMissingTray(QWidget *window);
