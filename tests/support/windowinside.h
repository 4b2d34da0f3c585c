#pragma once

// The main window's own parts, for the tests that look at what a person
// would see (the panel, the popup, the tray) and the state behind it. The
// window keeps them to itself; only the tests reach in, through this.

#include <memory>

#include "app/mainwindow.h"

struct WindowInside
{
    explicit WindowInside(MainWindow &w)
        : ui(w.ui)
        , settingsKeeper(w.settingsKeeper)
        , dragPosition(w.dragPosition)
        , dragging(w.dragging)
        , liveView(w.liveView)
        , popup(w.popup)
        , popupTimer(w.popupTimer)
        , alertSound(w.alertSound)
        , alertHoldCount(w.alertHoldCount)
        , inDllMessage(w.inDllMessage)
        , hookIntoProcess(w.hookIntoProcess)
        , unhookFromProcess(w.unhookFromProcess)
        , fullScreenHooked(w.fullScreenHooked)
        , keyInput(w.keyInput)
        , alertPause(w.alertPause)
        , alertHistory(w.alertHistory)
        , historyFailureTold(w.historyFailureTold)
        , trayIcon(w.trayIcon)
        , trayIconMenu(w.trayIconMenu)
        , trayStatus(w.trayStatus)
        , settingsAction(w.settingsAction)
        , quitAction(w.quitAction)
        , pauseMenu(w.pauseMenu)
        , resumeAction(w.resumeAction)
        , startAtLoginAction(w.startAtLoginAction)
        , recentMenu(w.recentMenu)
        , trayMenuOpen(w.trayMenuOpen)
        , recentStale(w.recentStale)
    {
    }

    Ui_MainWindow *&ui;
    SettingsKeeper *&settingsKeeper;
    QPoint &dragPosition;
    bool &dragging;
    LiveView *&liveView;
    QPopupWidget *&popup;
    QBasicTimer &popupTimer;
    QSound *&alertSound;
    qint32 &alertHoldCount;
    HookLibFunction &inDllMessage;
    HookLibFunction &hookIntoProcess;
    HookLibFunction &unhookFromProcess;
    bool &fullScreenHooked;
    KeyInput &keyInput;
    AlertPause *&alertPause;
    AlertHistory *&alertHistory;
    bool &historyFailureTold;
    QSystemTrayIcon *&trayIcon;
    QMenu *&trayIconMenu;
    TrayStatus *&trayStatus;
    QAction *&settingsAction;
    QAction *&quitAction;
    QMenu *&pauseMenu;
    QAction *&resumeAction;
    QAction *&startAtLoginAction;
    QMenu *&recentMenu;
    bool &trayMenuOpen;
    bool &recentStale;
};

inline WindowInside inside(MainWindow &w)
{
    return WindowInside(w);
}

// A check that only reads the window may hold it as const.
inline WindowInside inside(const MainWindow &w)
{
    return WindowInside(const_cast<MainWindow &>(w));
}

inline WindowInside inside(MainWindow *w)
{
    return WindowInside(*w);
}

inline WindowInside inside(const std::unique_ptr<MainWindow> &w)
{
    return WindowInside(*w);
}
