// The tray menu's entries for daily use, between "&Settings" and "&Quit":
// a pause of the alerts, start at login and the recent alerts; with them
// the tray icon and tool tip while paused, the alert history, and a start
// hidden in the tray.
#include "app/mainwindow.h"
#include "app/traystatus.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include "alerts/alerthistory.h"
#include "alerts/alertpause.h"
#include "app/autostart.h"
#include "base/constants.h"
#include "base/logging.h"
#include "panel/ui_mainwindow.h"

namespace {

constexpr int recentCount = 10;
constexpr int iconSize = 128;

// The eye as the style greys a disabled icon, with a pause sign on it.
QIcon pausedIcon()
{
    static const QIcon icon = [] {
        const QPixmap eye = QIcon(appIconPath).pixmap(iconSize, iconSize);
        QStyleOption option;
        QPixmap pixmap = QApplication::style()->generatedIconPixmap(QIcon::Disabled, eye, &option);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(iconSize * 0.45, iconSize * 0.45, iconSize * 0.55, iconSize * 0.55);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 40, 40));
        painter.drawEllipse(disc);
        painter.setBrush(Qt::white);
        const qreal barW = disc.width() * 0.16, barH = disc.height() * 0.5;
        const qreal top = disc.center().y() - barH / 2;
        painter.drawRect(QRectF(disc.center().x() - barW * 1.5, top, barW, barH));
        painter.drawRect(QRectF(disc.center().x() + barW * 0.5, top, barW, barH));
        painter.end();
        return QIcon(pixmap);
    }();
    return icon;
}

} // namespace

void MainWindow::addTrayEntries()
{
    alertPause = new AlertPause(nullptr, this);
    alertHistory = new AlertHistory;
    alertHistory->load();

    pauseMenu = trayIconMenu->addMenu(tr("Pause alerts"));
    connect(pauseMenu->addAction(tr("15 minutes")), &QAction::triggered, this,
            [this] { alertPause->pauseFor(AlertPause::fifteenMinutesMs); });
    connect(pauseMenu->addAction(tr("1 hour")), &QAction::triggered, this,
            [this] { alertPause->pauseFor(AlertPause::oneHourMs); });
    connect(pauseMenu->addAction(tr("Until resumed")), &QAction::triggered, this,
            [this] { alertPause->pauseUntilResumed(); });

    resumeAction = trayIconMenu->addAction(tr("Resume alerts"));
    resumeAction->setVisible(false);
    connect(resumeAction, &QAction::triggered, alertPause, &AlertPause::resume);
    connect(alertPause, &AlertPause::changed, this, &MainWindow::showPauseState);

    startAtLoginAction = trayIconMenu->addAction(tr("Start at login"));
    startAtLoginAction->setCheckable(true);
    // The tick says whether a login starts this very program. An entry
    // left by a copy that is gone is put right now; one for another copy
    // shows unticked, and ticking makes it this program's.
    repairAutostart(QCoreApplication::applicationFilePath());
    connect(startAtLoginAction, &QAction::triggered, this, [this](bool checked) {
        if (!setAutostartEnabled(checked, QCoreApplication::applicationFilePath()))
            trayStatus->notify((checked ? tr("Could not write %1: Kestrin Control will not start at login.")
                                        : tr("Could not remove %1: Kestrin Control still starts at login."))
                                   .arg(QDir::toNativeSeparators(autostartFilePath())),
                               false);
        startAtLoginAction->setChecked(autostartStartsProgram(QCoreApplication::applicationFilePath()));
    });

    recentMenu = trayIconMenu->addMenu(tr("Recent alerts"));

    // The menu shows the state of the moment: the file may have been added
    // or removed by hand, and "Today" becomes "Yesterday" at midnight. It
    // is rebuilt only while closed: an open menu that changes under the
    // pointer jumps (or, drawn by the panel, shrinks to a scrolling row),
    // so an alert that comes while it is open waits for it to close.
    connect(trayIconMenu, &QMenu::aboutToShow, this, [this] {
        trayMenuOpen = false; // whether or not its last close was told
        refreshTrayEntries();
        trayMenuOpen = true;
    });
    connect(trayIconMenu, &QMenu::aboutToHide, this, [this] {
        trayMenuOpen = false;
        if (recentStale)
            refreshTrayEntries();
    });
    auto *minute = new QTimer(this);
    connect(minute, &QTimer::timeout, this, &MainWindow::updateTrayToolTip);
    minute->start(60 * 1000);
}

void MainWindow::refreshTrayEntries()
{
    updateTrayToolTip();
    if (trayMenuOpen) {
        recentStale = true;
        return;
    }
    recentStale = false;
    startAtLoginAction->setChecked(autostartStartsProgram(QCoreApplication::applicationFilePath()));

    recentMenu->clear();
    const QVector<PastAlert> recent = alertHistory->recent(recentCount);
    if (recent.isEmpty()) {
        recentMenu->addAction(tr("No alerts in the last %1 days").arg(AlertHistory::keptDays))->setEnabled(false);
    } else {
        // Each entry says in its own text what went out: menus that the
        // panel draws over D-Bus show no tool tips.
        for (const PastAlert &record : recent)
            recentMenu->addAction(pastAlertText(record));
    }
}

void MainWindow::showPauseState()
{
    resumeAction->setVisible(alertPause->isPaused());
    // The paused eye is drawn when a pause first needs it.
    trayStatus->showPaused(alertPause->isPaused(), alertPause->isPaused() ? pausedIcon() : QIcon());
    updateTrayToolTip();
}

void MainWindow::updateTrayToolTip()
{
    trayStatus->setLine(TrayStatus::PauseLine, alertPause->isPaused() ? alertPause->statusText() : QString());
    const QVector<PastAlert> last = alertHistory->recent(1);
    trayStatus->setLine(TrayStatus::LastAlertLine,
                        last.isEmpty() ? QString() : tr("Last alert: %1").arg(recentAlertText(last.first().time)));
}

void MainWindow::recordAlert()
{
    PastAlert record;
    record.time = QDateTime::currentDateTimeUtc();
    record.popup = ui->PopupBox->isChecked();
    record.sound = ui->SoundBox->isChecked();
    record.windowSwitch = ui->WindowSwitchBox->isChecked();
    // The alerts of this run are listed all the same, but a later run and
    // --history will not know them: the tool tip says so while it lasts,
    // and one notification when it begins.
    const bool written = alertHistory->append(record);
    trayStatus->setLine(TrayStatus::HistoryLine, written ? QString() : tr("Alert history not saved"));
    if (written) {
        historyFailureTold = false;
    } else if (!historyFailureTold) {
        historyFailureTold = true;
        trayStatus->notify(tr("The alert history %1 cannot be written (%2): alerts from now on will be "
                              "missing from it.")
                               .arg(QDir::toNativeSeparators(alertHistory->filePath()), alertHistory->writeError()),
                           false);
    }
    refreshTrayEntries();
}

void MainWindow::startHidden()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        qCDebug(lcApp) << "started hidden: the panel waits in the tray";
        startDeviceNotifications();
    } else {
        // Hidden without a tray there would be no way back to the panel.
        qCDebug(lcApp) << "started hidden without a system tray: the panel starts minimised";
        showMinimized();
    }
}
