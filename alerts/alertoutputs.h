#pragma once

// The desktop outputs of an alert that Qt gives no way to observe: starting
// the chime, asking whether a message can be shown (a notification server
// or a tray that shows messages) and whether over a full-screen window it
// needs the popup as well (a server not seen to show it there), and showing
// that message. The dispatch goes through this table so tests can see what
// it asked for; the program never changes it.

class QSound;
class QString;
class QSystemTrayIcon;

struct AlertOutputs
{
    void (*playSound)(QSound *sound);
    bool (*trayShowsMessages)();
    bool (*popupOverFullScreen)();
    void (*showTrayMessage)(QSystemTrayIcon *tray, const QString &title, const QString &message,
                            int milliseconds);
};

extern AlertOutputs alertOutputs;

// The table the program uses.
AlertOutputs desktopAlertOutputs();
