#pragma once

#include <QObject>

#include "platform/platform.h"

class QSocketNotifier;

// Watches the kernel's USB device events through libudev on the GUI thread
// and hands each to the sink.
class UdevMonitor : public QObject
{
    Q_OBJECT

public:
    explicit UdevMonitor(DeviceEventSink *sink, QObject *parent = nullptr);
    ~UdevMonitor() override;

    // Subsystem and device type to watch ("usb", "usb_device").
    bool start(const char *subsystem = "usb", const char *deviceType = "usb_device");

private:
    DeviceEventSink *sink = nullptr;
};
