#include "app/mainwindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QSound>
#include <QSystemTrayIcon>
#include <QTimerEvent>

#include <algorithm>

#include "alerts/alertoutputs.h"
#include "alerts/alertpause.h"
#include "alerts/desktopnotifier.h"
#include "alerts/notificationwindow.h"
#include "alerts/notray.h"
#include "alerts/qpopupwidget.h"
#include "base/logging.h"
#include "detect/detection.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "platform/platform.h"

namespace {

void playSound(QSound *sound)
{
    sound->play();
}

// The message over a full-screen application goes to the desktop's
// notification server with urgency critical; Qt's tray balloon stands in
// where no server runs. Servers not seen to show it over a full-screen
// window get the popup above the window as well.
DesktopNotifier &alertNotifier()
{
    static DesktopNotifier *notifier = new DesktopNotifier(QCoreApplication::instance());
    return *notifier;
}

bool trayShowsMessages()
{
    return DesktopNotifier::fullScreenWarning().message;
}

bool popupOverFullScreen()
{
    return DesktopNotifier::fullScreenWarning().popup;
}

void showTrayMessage(QSystemTrayIcon *tray, const QString &title, const QString &message,
                     int milliseconds)
{
    alertNotifier().setTrayIcon(tray);
    alertNotifier().notify(title, message, DesktopNotifier::Critical, milliseconds);
}

// The popup and the tray message stay up for popupDisplayTime seconds. A
// value below one second (only an edited store holds one) counts as one
// second, and a huge one stops at a day, so the product always fits the
// timer's int.
constexpr qint64 shortestDisplayMs = 1000;
constexpr qint64 longestDisplayMs = 24 * 60 * 60 * 1000;

int displayMilliseconds(qint32 seconds)
{
    return int(std::clamp(qint64(seconds) * 1000, shortestDisplayMs, longestDisplayMs));
}

// A popup on the screen goes, and with it the timer of its alert.
void closeShownPopup(QWidget *popup, QBasicTimer &timer)
{
    if (popup->isVisible()) {
        popup->close();
        timer.stop();
    }
}

} // namespace

AlertOutputs desktopAlertOutputs()
{
    return {playSound, trayShowsMessages, popupOverFullScreen, showTrayMessage};
}

AlertOutputs alertOutputs = desktopAlertOutputs();

void MainWindow::raiseAlert(bool forced)
{
    AlertSwitches switches;
    switches.enabled = settingsKeeper->alertEnabled;
    // A pause from the tray holds alerts back like the master switch,
    // without touching it.
    switches.paused = alertPause && alertPause->isPaused();
    if (!passAlertGate(switches, forced, alertHoldCount))
        return;
    showAlertIndicators();
    recordAlert();
}

void MainWindow::testActivateAlert()
{
    // The test button's alert is forced: it shows even while alerts are off
    // or paused, and the detector holds back its next alert as after any
    // other. The history keeps only the alerts raised.
    passAlertGate(AlertSwitches(), true, alertHoldCount);
    showAlertIndicators();
}

void MainWindow::showAlertIndicators()
{
    // The notice that there is no tray would sit over the popup's corner.
    withdrawNoTrayNotice();
    keepThroughShowDesktop(popup, ui->WindowSwitchBox->isChecked());
    if (ui->PopupBox->isChecked())
        showPopupAlert();
    if (ui->SoundBox->isChecked())
        alertOutputs.playSound(alertSound);
    if (ui->WindowSwitchBox->isChecked())
        switchWindows();
}

void MainWindow::showPopupAlert()
{
    const int displayMs = displayMilliseconds(settingsKeeper->popupDisplayTime);
    if (currentPlatform().isFullScreenInPlay()) {
        // Where the message would not be seen (no server or tray to show
        // it, or a server that hides it there), the popup shows above the
        // full-screen window, so an alert over it is never unseen.
        const bool message = alertOutputs.trayShowsMessages();
        if (message)
            alertOutputs.showTrayMessage(trayIcon, QStringLiteral("Talvo Kestrin"),
                                         QStringLiteral("Motion Alert!"), displayMs);
        if (!message || alertOutputs.popupOverFullScreen())
            popup->showAlert(true);
        qCDebug(lcAlerts) << "Full Screen or Maximized Window In Play";
        if (!fullScreenHooked && inDllMessage)
            hookForegroundProcess();
    } else {
        popup->showAlert(false);
    }
    popupTimer.start(displayMs, this);
}

void MainWindow::showPopupSample()
{
    closeShownPopup(popup, popupTimer);
    keepThroughShowDesktop(popup, false);
    popup->showAlert(false);
}

void MainWindow::endPopup()
{
    closeShownPopup(popup, popupTimer);
    if (fullScreenHooked)
        unhookForegroundProcess();
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == popupTimer.timerId()) {
        endPopup();
        popupTimer.stop();
    } else {
        QMainWindow::timerEvent(event);
    }
}
