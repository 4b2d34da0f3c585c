#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "platform/platform.h"

class ReadableWatch;
class QTimer;
struct udev;
struct udev_device;
struct udev_monitor;

// Watches the kernel's USB device events through libudev and hands each to
// the sink, on the thread it was made in (the GUI thread); only the waiting
// for them happens on a thread of its own.
class UdevMonitor : public QObject
{
    Q_OBJECT

public:
    explicit UdevMonitor(DeviceEventSink *sink, QObject *parent = nullptr);
    ~UdevMonitor() override;

    // Subsystem and device type to watch ("usb", "usb_device" unless set;
    // a null device type matches every device of the subsystem). Listens
    // to udevd when it runs, otherwise straight to the kernel. False when
    // no monitor could be set up.
    bool start();
    bool start(const char *subsystem, const char *deviceType);
    // What the next start matches.
    void setMatch(const char *subsystem, const char *deviceType);

    // Starts now or, where that fails, again every intervalMs until it
    // runs. Only the first failure is logged, as a warning.
    void startRetrying(int intervalMs);
    bool running() const { return monitor != nullptr; }
    static constexpr int RetryIntervalMs = 10000;

    // With this set, only the Kestrin's own events reach the sink: other
    // devices come and go without a word.
    void setSensorOnly(bool only) { sensorOnly = only; }

    // "udev" or "kernel" once started.
    QString source() const { return eventSource; }

    // SYNTH_UUID of the event being handed to the sink (empty for events
    // the kernel raised on its own); valid during the sink's call.
    QString synthUuid() const { return currentSynthUuid; }

private:
    void receive();
    void retry();

    DeviceEventSink *sink = nullptr;
    QByteArray matchSubsystem = "usb";
    QByteArray matchDeviceType = "usb_device";
    bool sensorOnly = false;
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
    ReadableWatch *watch = nullptr;
    QTimer *retryTimer = nullptr;
    bool failureReported = false;
    QString eventSource;
    QString currentSynthUuid;
};

// True when a udev device of the "usb" subsystem is the Kestrin, by the
// event's properties or, where they lack the ids, by the sysfs attributes
// of the device or of its USB parent.
bool isSensorUdevDevice(udev_device *device);
