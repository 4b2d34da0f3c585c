#include "udevmonitor.h"

#include <QSocketNotifier>

#include <libudev.h>
#include <unistd.h>

#include "platform/devicemessage.h"

UdevMonitor::UdevMonitor(DeviceEventSink *s, QObject *parent)
    : QObject(parent)
    , sink(s)
{
}

UdevMonitor::~UdevMonitor()
{
    delete notifier;
    if (monitor)
        udev_monitor_unref(monitor);
    if (context)
        udev_unref(context);
}

bool UdevMonitor::start(const char *subsystem, const char *deviceType)
{
    if (monitor)
        return true;
    // A start that failed before keeps its context for the next try.
    if (!context)
        context = udev_new();
    if (!context)
        return false;
    // Without udevd its socket gets nothing; the kernel's own events still
    // arrive.
    const char *source = access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
    monitor = udev_monitor_new_from_netlink(context, source);
    if (!monitor)
        return false;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, subsystem, deviceType) < 0
        || udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        monitor = nullptr;
        return false;
    }
    eventSource = QString::fromLatin1(source);
    notifier = new QSocketNotifier(udev_monitor_get_fd(monitor), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &UdevMonitor::receive);
    return true;
}

void UdevMonitor::receive()
{
    // The monitor's socket does not block: take every event queued.
    while (udev_device *device = udev_monitor_receive_device(monitor)) {
        const DeviceAction action = classifyUdevAction(udev_device_get_action(device));
        const char *uuid = udev_device_get_property_value(device, "SYNTH_UUID");
        currentSynthUuid = uuid ? QString::fromLatin1(uuid) : QString();
        udev_device_unref(device);
        if (sink)
            sink->deviceEvent(action);
        currentSynthUuid.clear();
    }
}
