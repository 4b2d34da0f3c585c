#pragma once

#include <QBasicTimer>
#include <QMainWindow>
#include <QPoint>
#include <QSystemTrayIcon>

#include "platform/keyinput.h"

class QAction;
class QCloseEvent;
class QMenu;
class QMouseEvent;
class QSound;
class QTimerEvent;
class QPopupWidget;
class AlertHistory;
class DataProcessor;
class SensorDevice;
struct SensorLink;
class AlertPause;
class LiveView;
class SettingsKeeper;
class TrayStatus;
class Ui_MainWindow;

// Entry points of the optional overlay hook library. Each takes the address
// of a NUL-terminated module base name.
typedef void (*HookLibFunction)(const char *moduleName);

// The one window of the program and the hub of the system: it carries the
// control panel, owns the tray icon, the popup, the alert sound and the
// settings keeper, and makes every connection between the panel and the
// rest. Its operations live beside the subsystems that use them
// (sensor/, detect/, alerts/, panel/).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // Frees the objects made without a parent (the widget record, the
    // popup, the sound, the settings keeper). In the program this runs only
    // after End Program, as the process ends.
    ~MainWindow() override;

    // Load modes of loadSettings (and SettingsKeeper::readValues).
    enum LoadMode { DefaultValues = 0, CurrentValues = 1, StoredValues = 2 };

    // detect/liveviewslots.cpp
    void showSensorReadout(uint baseline, uint raw, uint output);
    void setupPlot();
    // alerts/alertdispatch.cpp
    void raiseAlert(bool forced);
    // alerts/popupcontrol.cpp
    void setupPopup();
    // alerts/windowswitch.cpp
    void switchWindows();
    // panel/panelbehaviour.cpp
    void loadSettings(int mode);

    // alerts/fullscreenhook.cpp: the overlay hook around a full-screen
    // application in front.
    void hookForegroundProcess();
    void unhookForegroundProcess();

    // app/trayentries.cpp: a start with the panel hidden, only the tray
    // icon showing (minimised where the desktop has no tray).
    void startHidden();
    // Adds an alert that went out to the history, with what the indicators
    // did (the alert dispatch).
    void recordAlert();
    // sensor/nativeevent.cpp: the device notifications that the first
    // paint starts, for a window that is not shown.
    void startDeviceNotifications();

    // Read by the detector and the alert dispatch.
    SettingsKeeper *settings() const { return settingsKeeper; }

signals:
    void setDeviceDetectFlag();
    void setDeviceRemovalFlag();

private slots:
    void okFunction();
    void cancelFunction();
    void restoreDefaultsFunction();
    void saveSettings();
    void testActivateAlert();
    void setPopupOpacity(int value);
    void setPopupSize(int value);
    void setPopupLocation(int index);
    void setPopupImage(int index);
    void showPopupSample();
    void showPopupAlert();
    void endPopup();
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void userChangeHandler(bool changedVal = true);
    void masterSwitchClick();
    void realtimeDataSlot(uint baseline, uint output);
    void togglePlotRun();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    // The first paint starts the device notifications where the platform
    // has no paint message of its own (sensor/nativeevent.cpp).
    bool event(QEvent *event) override;

private:
    // Tests look at the parts a person would see and the state behind
    // them; the sensor link is connected to the hold count and the tray.
    friend struct WindowInside;
    friend SensorLink makeSensorLink(MainWindow *window);
    friend DataProcessor *makeProcessor(SensorDevice *device, MainWindow *window);

    // alerts/alertdispatch.cpp: the ticked indicators of an alert that got
    // past the gate (popup, sound, window switch).
    void showAlertIndicators();

    // The panel and the settings it edits.
    Ui_MainWindow *ui = nullptr;
    SettingsKeeper *settingsKeeper = nullptr;
    QPoint dragPosition;
    bool dragging = false;  // a press reached the window itself, not yet released
    // The readouts and the plot on "Advanced" (detect/liveview.h), a child
    // of the window made by setupPlot().
    LiveView *liveView = nullptr;

    // The alerts: the popup and its display time, the chime, the hold that
    // spaces alerts (started by the dispatch, advanced by every tick), the
    // overlay hook around a full-screen application, the window switch's
    // keys, the tray's pause and the history of alerts that went out.
    QPopupWidget *popup = nullptr;
    QBasicTimer popupTimer;
    QSound *alertSound = nullptr;
    qint32 alertHoldCount = 0;
    HookLibFunction inDllMessage = nullptr;
    HookLibFunction hookIntoProcess = nullptr;
    HookLibFunction unhookFromProcess = nullptr;
    bool fullScreenHooked = false;
    KeyInput keyInput;
    AlertPause *alertPause = nullptr;     // Qt child of the window
    AlertHistory *alertHistory = nullptr; // created by the window
    bool historyFailureTold = false; // the user knows the history is not being written

    // The tray: its icon and menu, the guard's state shown there, and the
    // daily-use entries (app/trayentries.cpp).
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayIconMenu = nullptr;
    TrayStatus *trayStatus = nullptr;  // the tray icon's tool tip and state icon
    QAction *settingsAction = nullptr;
    QAction *quitAction = nullptr;
    QMenu *pauseMenu = nullptr;
    QAction *resumeAction = nullptr;
    QAction *startAtLoginAction = nullptr;
    QMenu *recentMenu = nullptr;
    bool trayMenuOpen = false;       // between the tray menu's aboutToShow and aboutToHide
    bool recentStale = false;        // an alert came while it was open

    void makeConnections();
    void createTray();
    // Where the desktop has no system tray, OK and Cancel minimise instead
    // of hiding, so the window can always be brought back.
    void hideToTray();
    // app/trayentries.cpp
    void addTrayEntries();
    void refreshTrayEntries();
    void showPauseState();
    void updateTrayToolTip();
};
