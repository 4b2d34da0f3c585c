#pragma once

#include <QObject>
#include <QString>

#include "platform/platform.h"

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Watches the kernel's USB device events through libudev on the GUI thread
// and hands each to the sink.
class UdevMonitor : public QObject
{
    Q_OBJECT

public:
    explicit UdevMonitor(DeviceEventSink *sink, QObject *parent = nullptr);
    ~UdevMonitor() override;

    // Subsystem and device type to watch ("usb", "usb_device"; a null
    // device type matches every device of the subsystem). Listens to udevd
    // when it runs, otherwise straight to the kernel. False when no
    // monitor could be set up.
    bool start(const char *subsystem = "usb", const char *deviceType = "usb_device");

    // "udev" or "kernel" once started.
    QString source() const { return eventSource; }

    // SYNTH_UUID of the event being handed to the sink (empty for events
    // the kernel raised on its own); valid during the sink's call.
    QString synthUuid() const { return currentSynthUuid; }

private:
    void receive();

    DeviceEventSink *sink = nullptr;
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
    QSocketNotifier *notifier = nullptr;
    QString eventSource;
    QString currentSynthUuid;
};
