// Device notifications of the main window: registration at the first
// paint, and each arrival, removal or change turned into the window's
// detect and removal signals.
#include "app/mainwindow.h"

#include <QEvent>
#include <QPointer>

#include "base/logging.h"
#include "platform/devicemessage.h"
#include "platform/platform.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include "platform/win32/win32platform.h"
#endif

namespace {

// Registered once per process, at the first paint, whatever the outcome.
bool notificationsRegistered = false;

void handleDeviceAction(MainWindow *window, DeviceAction action)
{
    switch (action) {
    case DeviceAction::Arrival:
        qCDebug(lcSensor) << "new interface device, set flag";
        emit window->setDeviceDetectFlag();
        break;
    case DeviceAction::Removal:
        qCDebug(lcSensor) << "device removed, set flag";
        emit window->setDeviceRemovalFlag();
        break;
    case DeviceAction::Change:
        qCDebug(lcSensor) << "change";
        break;
    case DeviceAction::Unknown:
        qCDebug(lcSensor) << "unknown USB action";
        break;
    case DeviceAction::None:
    case DeviceAction::Paint:
        break;
    }
}

// Where the platform calls back instead of sending window messages, the
// main window receives its device events through this.
class MainWindowDeviceSink : public DeviceEventSink
{
public:
    explicit MainWindowDeviceSink(MainWindow *w)
        : window(w)
    {
    }

    void deviceEvent(DeviceAction action) override
    {
        if (window)
            handleDeviceAction(window, action);
    }

private:
    QPointer<MainWindow> window;
};

void startNotifications(MainWindow *window)
{
    notificationsRegistered = true;
    // The platform keeps the sink for the rest of the process.
    static MainWindowDeviceSink *sink = new MainWindowDeviceSink(window);
    currentPlatform().startDeviceNotifications(std::uintptr_t(window->effectiveWinId()), sink);
}

} // namespace

void MainWindow::startDeviceNotifications()
{
    if (!notificationsRegistered)
        startNotifications(this);
}

#ifdef Q_OS_WIN

bool MainWindow::nativeEvent(const QByteArray &, void *message, long *)
{
    const MSG *msg = static_cast<const MSG *>(message);
    const DeviceAction action = win32DeviceMessageAction(msg->message, msg->wParam, msg->lParam);
    if (action == DeviceAction::Paint) {
        qCDebug(lcSensor) << "WM_PAINT";
        if (!notificationsRegistered)
            startNotifications(this);
    } else {
        handleDeviceAction(this, action);
    }
    return false;
}

bool MainWindow::event(QEvent *event)
{
    return QMainWindow::event(event);
}

#else

bool MainWindow::nativeEvent(const QByteArray &, void *, long *)
{
    return false;
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !notificationsRegistered)
        startNotifications(this);
    return QMainWindow::event(event);
}

#endif
