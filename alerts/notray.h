#pragma once

class QString;
class QWidget;

// Where the desktop has no system tray (GNOME without its AppIndicator
// extension, a panel without a tray applet), tells the user once per start
// that the program keeps running minimised and how to get a tray on this
// desktop: as a desktop notification, or lacking a notification server, in
// a message box over the given window. The check is made a moment after
// start, so a tray that comes up with the session counts. The notice goes
// away by itself after a while, waits while an alert popup is up, and is
// taken down when an alert comes (withdrawNoTrayNotice), so it never
// covers one.
void announceMissingTray(QWidget *window);

// Takes the notice down, if it is up.
void withdrawNoTrayNotice();

// The notice's text for a desktop, by its XDG_CURRENT_DESKTOP.
QString noTrayText(const QString &currentDesktop);
