#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QSound>

#include <cstdio>
#include <cstdlib>

#include <qcustomplot.h>

#include "alerts/alerthistory.h"
#include "alerts/qpopupwidget.h"
#include "app/traystatus.h"
#include "base/constants.h"
#include "base/logging.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "panel/valuetips.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_MainWindow)
{
    // resolve() yields null for a symbol it cannot find, so without the library these pointers are
    // null and must be tested before a call.
    inDllMessage = reinterpret_cast<HookLibFunction>(hookLibrary.resolve("InDllMessage"));
    hookIntoProcess = reinterpret_cast<HookLibFunction>(hookLibrary.resolve("HookIntoProcess"));
    unhookFromProcess = reinterpret_cast<HookLibFunction>(hookLibrary.resolve("UnhookFromProcess"));
    qCDebug(lcApp) << "HookLib? " << hookLibrary.load();
    qCDebug(lcApp) << "InDllMessageFunction: " << reinterpret_cast<void *>(inDllMessage);
    qCDebug(lcApp) << "InDllHookIntoProcess: " << reinterpret_cast<void *>(hookIntoProcess);
    qCDebug(lcApp) << "InDllUnhookFromProcess: " << reinterpret_cast<void *>(unhookFromProcess);

    ui->setupUi(this);
    // Without a frame there is no title bar to drag, so the mouse handlers below move the window.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    makeConnections();
    installValueTips(*ui);
    createTray();
    connect(trayIcon, SIGNAL(activated(QSystemTrayIcon::ActivationReason)),
            this, SLOT(iconActivated(QSystemTrayIcon::ActivationReason)));
    trayIcon->setVisible(true);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCWarning(lcApp) << "No system tray available: OK and Cancel minimise the window instead of hiding it";

    alertHoldCount = 0;
    popup = new QPopupWidget;
    setupPopup();
    alertSound = new QSound(alertSoundPath);
    settingsKeeper = new SettingsKeeper;
    // The widgets are already connected, so a value that changes during the load runs the popup
    // slots too; the popup must exist by now.
    loadSettings(StoredValues);
    setupPopup();
    // Stays after loadSettings, since widget changes made there also run userChangeHandler, as if
    // the user had made them.
    ui->ApplyButton->setEnabled(false);
    setupPlot();
    ui->PauseLabel->hide();
}

MainWindow::~MainWindow()
{
    delete popup;
    popup = nullptr;
    delete alertSound;
    alertSound = nullptr;
    delete settingsKeeper;
    settingsKeeper = nullptr;
    delete alertHistory;
    alertHistory = nullptr;
    // Frees only the record of pointers; the widgets are children of the window and go with its
    // base class.
    delete ui;
    ui = nullptr;
}

void MainWindow::makeConnections()
{
    connect(ui->EndProgramButton, SIGNAL(clicked()), qApp, SLOT(quit()));
    connect(ui->OkButton, SIGNAL(clicked()), this, SLOT(okFunction()));
    connect(ui->ApplyButton, SIGNAL(clicked()), this, SLOT(saveSettings()));
    connect(ui->CancelButton, SIGNAL(clicked()), this, SLOT(cancelFunction()));
    connect(ui->DefaultsButton, SIGNAL(clicked()), this, SLOT(restoreDefaultsFunction()));
    connect(ui->TestButton01, SIGNAL(clicked()), this, SLOT(testActivateAlert()));
    connect(ui->ApplyButton_2, SIGNAL(clicked()), this, SLOT(saveSettings()));
    connect(ui->OpacitySlider, SIGNAL(valueChanged(int)), this, SLOT(setPopupOpacity(int)));
    connect(ui->OpacitySlider, SIGNAL(valueChanged(int)), this, SLOT(userChangeHandler()));
    connect(ui->OpacitySlider, SIGNAL(sliderPressed()), this, SLOT(showPopupSample()));
    connect(ui->OpacitySlider, SIGNAL(sliderReleased()), this, SLOT(endPopup()));
    connect(ui->SizeSlider, SIGNAL(valueChanged(int)), this, SLOT(setPopupSize(int)));
    connect(ui->SizeSlider, SIGNAL(valueChanged(int)), this, SLOT(userChangeHandler()));
    connect(ui->SizeSlider, SIGNAL(sliderPressed()), this, SLOT(showPopupSample()));
    connect(ui->SizeSlider, SIGNAL(sliderReleased()), this, SLOT(endPopup()));
    connect(ui->PopupLocationSelectMenu, SIGNAL(currentIndexChanged(int)), this, SLOT(setPopupLocation(int)));
    connect(ui->PopupLocationSelectMenu, SIGNAL(currentIndexChanged(int)), this, SLOT(userChangeHandler()));
    connect(ui->ImageSelectMenu, SIGNAL(currentIndexChanged(int)), this, SLOT(setPopupImage(int)));
    connect(ui->ImageSelectMenu, SIGNAL(currentIndexChanged(int)), this, SLOT(userChangeHandler()));
    connect(ui->customPlot, SIGNAL(mousePress(QMouseEvent*)), this, SLOT(togglePlotRun()));
    connect(ui->ActiveBox, SIGNAL(clicked()), this, SLOT(masterSwitchClick()));
    connect(ui->HoldTimeSpinBox, SIGNAL(valueChanged(int)), this, SLOT(userChangeHandler()));
    connect(ui->PopupTimeSpinBox, SIGNAL(valueChanged(int)), this, SLOT(userChangeHandler()));
    connect(ui->SensitivityDial, SIGNAL(valueChanged(int)), this, SLOT(userChangeHandler()));
    connect(ui->TrigLevelSlider, SIGNAL(valueChanged(int)), this, SLOT(userChangeHandler()));
    // A tick is a change to save too; clicked(), so that a load, which sets
    // the check states, leaves the Apply buttons alone.
    for (QCheckBox *box : {ui->ActiveBox, ui->PopupBox, ui->SoundBox, ui->WindowSwitchBox})
        connect(box, SIGNAL(clicked()), this, SLOT(userChangeHandler()));
}

void MainWindow::createTray()
{
    settingsAction = new QAction(tr("&Settings"), this);
    connect(settingsAction, SIGNAL(triggered()), this, SLOT(showNormal()));
    quitAction = new QAction(tr("&Quit"), this);
    connect(quitAction, SIGNAL(triggered()), this, SLOT(close()));

    trayIconMenu = new QMenu(this);
    trayIconMenu->addAction(settingsAction);
    addTrayEntries();
    trayIconMenu->addAction(quitAction);

    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setContextMenu(trayIconMenu);

    // The guarding eye of the tray's states: one picture decoded for both.
    const QIcon icon = TrayStatus::iconFor(GuardState::Guarding);
    trayIcon->setIcon(icon);
    setWindowIcon(icon);
    trayIcon->setToolTip(appTitle);
    trayIconMenu->setTitle(appTitle);
    trayStatus = new TrayStatus(trayIcon);
    refreshTrayEntries();  // the check entry and the last alert in the tool tip
}

void MainWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
        showNormal();
        break;
    case QSystemTrayIcon::Context:
        // A tray host that asks the item for its menu instead of showing
        // it (swaybar calls the item's ContextMenu): the menu at the
        // pointer. Where the tray opened it already (XEmbed), it stays.
        if (!trayIconMenu->isVisible())
            trayIconMenu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void MainWindow::hideToTray()
{
    // Asked on every call, so a tray that appeared or vanished since the start is taken into
    // account.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    dragPosition = event->globalPos();
    dragging = true;
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    // A child that took the press hands on the moves it does not want (a
    // button once the pointer has left it): those are no drag of ours.
    if (!dragging)
        return;
    const QPoint g = event->globalPos();
    // Moves by the step since the last event, in screen coordinates because local ones shift with
    // the window. Example: at x 100, a pointer going from 500 to 530 gives 130; going on to 525
    // then gives 125.
    move(x() + g.x() - dragPosition.x(), y() + g.y() - dragPosition.y());
    dragPosition = g;
}

void MainWindow::mouseReleaseEvent(QMouseEvent *)
{
    dragging = false;
}

void MainWindow::closeEvent(QCloseEvent *)
{
    trayIcon->setVisible(false);
    endPopup();
    // No "not guarding" message outlives the program (the exit below
    // leaves aboutToQuit unsent).
    if (trayStatus)
        trayStatus->withdrawStateMessage(true);
    QCoreApplication::quit();
    // End at once: the event loop is not re-entered and no destructor runs
    // while the window is still half way through its close.
    std::fflush(nullptr);
    std::_Exit(0);
}
