#pragma once

// The window in front as KWin sees it, in a Plasma Wayland session, where
// the X11 view through XWayland shows X clients only. KWin runs a small
// script of ours that tells us over the session bus, at every change,
// whether the active window is full screen and which process owns it; the
// answers are kept here for the alert to ask at once.

#include <QObject>
#include <QTemporaryFile>

class KWinWindows : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.talvo.Kestrin.KWinWindows")

public:
    // The one watcher, started on first use; null outside a Plasma Wayland
    // session or where KWin cannot run the script.
    static KWinWindows *instance();

    // Known once KWin has reported the first time.
    bool known() const { return reported; }
    bool activeIsFullScreen() const { return fullScreen; }
    long activePid() const { return pid; }

public slots:
    // Called by the script in KWin.
    Q_SCRIPTABLE void activeWindowChanged(bool fullScreen, int pid);

private:
    KWinWindows();
    bool start();
    void stop();

    QTemporaryFile script;
    QString pluginName;
    bool reported = false;
    bool fullScreen = false;
    long pid = 0;
};

// True in a Wayland session of KDE Plasma with KWin on the session bus.
bool inPlasmaWaylandSession();

// Minimises every window the user works in through KWin (Wayland and X11
// ones): KWin leaves its show-desktop mode as soon as a new window opens,
// the file manager's, and gives every window back; minimised ones stay
// minimised. False where there is no KWin to ask.
bool kwinMinimiseWindows();
