#include "app/sensorlink.h"

#include "app/mainwindow.h"
#include "app/traystatus.h"
#include "detect/dataprocessor.h"
#include "panel/settingskeeper.h"
#include "sensor/kestrinmanager.h"
#include "sensor/sensordevice.h"

DataProcessor *makeProcessor(SensorDevice *device, MainWindow *window)
{
    auto *processor = new DataProcessor(device, *window->settings(), window->alertHoldCount);
    // Direct calls on the one thread: the dispatch starts the hold before
    // the tick advances it.
    QObject::connect(processor, &DataProcessor::ticked, window, &MainWindow::showSensorReadout);
    QObject::connect(processor, &DataProcessor::alertDue, window, [window] { window->raiseAlert(false); });
    return processor;
}

SensorLink makeSensorLink(MainWindow *window)
{
    SensorLink link;
    auto *device = new SensorDevice;
    const SettingsKeeper *settings = window->settings();
    link.processor = makeProcessor(device, window);
    link.manager = new KestrinManager(device, link.processor, [settings] { return settings->alertEnabled; });
    KestrinManager *manager = link.manager;

    QObject::connect(window, SIGNAL(setDeviceDetectFlag()), manager, SLOT(CheckAttachDev()));
    QObject::connect(window, SIGNAL(setDeviceRemovalFlag()), manager, SLOT(CheckDetachDev()));

    if (TrayStatus *tray = window->trayStatus) {
        GuardWatch *guard = manager->guard;
        QObject::connect(guard, &GuardWatch::stateChanged, tray,
                         [manager, tray](GuardState state) { tray->showGuardState(state, manager->sensorDescription()); });
        QObject::connect(guard, &GuardWatch::sensorLost, tray, &TrayStatus::tellSensorLost);
        QObject::connect(guard, &GuardWatch::sensorBack, tray, &TrayStatus::tellSensorBack);
    }
    return link;
}
