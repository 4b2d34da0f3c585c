#include "udevmonitor.h"

#include <QTimer>

#include <libudev.h>
#include <unistd.h>

#include "base/logging.h"
#include "base/watchthread.h"
#include "platform/devicemessage.h"

bool isSensorUdevDevice(udev_device *device)
{
    // A removal has only the properties: its sysfs folder is gone.
    const char *vendor = udev_device_get_property_value(device, "ID_VENDOR_ID");
    const char *model = udev_device_get_property_value(device, "ID_MODEL_ID");
    // With both ids present the answer is final, even a no; the lookups below are for events
    // without them.
    if (vendor && model)
        return isSensorUsbIds(vendor, model);
    // Kernel events lack the ids that udev's rules add, but carry PRODUCT, as in 2047/301/100.
    if (const char *product = udev_device_get_property_value(device, "PRODUCT"))
        return isSensorProductProperty(product);
    udev_device *usb = device;
    // A USB interface has no idVendor of its own, so its parent device is asked; that parent
    // belongs to the child and needs no unref.
    if (!udev_device_get_sysattr_value(usb, "idVendor"))
        usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    return usb
        && isSensorUsbIds(udev_device_get_sysattr_value(usb, "idVendor"),
                          udev_device_get_sysattr_value(usb, "idProduct"));
}

UdevMonitor::UdevMonitor(DeviceEventSink *s, QObject *parent)
    : QObject(parent)
    , sink(s)
{
}

UdevMonitor::~UdevMonitor()
{
    // The watch waits on the monitor's descriptor, so it has to go before the unref closes that.
    delete watch;
    if (monitor)
        udev_monitor_unref(monitor);
    if (context)
        udev_unref(context);
}

void UdevMonitor::setMatch(const char *subsystem, const char *deviceType)
{
    matchSubsystem = subsystem ? QByteArray(subsystem) : QByteArray();
    matchDeviceType = deviceType ? QByteArray(deviceType) : QByteArray();
}

bool UdevMonitor::start(const char *subsystem, const char *deviceType)
{
    // While a monitor runs, the new match is dropped, not stored.
    if (monitor)
        return true;
    setMatch(subsystem, deviceType);
    return start();
}

bool UdevMonitor::start()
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
    const char *subsystem = matchSubsystem.isNull() ? nullptr : matchSubsystem.constData();
    // A null device type must reach libudev as nullptr to match every type; constData() of a null
    // array would give an empty string instead.
    const char *deviceType = matchDeviceType.isNull() ? nullptr : matchDeviceType.constData();
    // The filter goes in before receiving is enabled, so that no unfiltered event gets queued.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, subsystem, deviceType) < 0
        || udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        // Left set, it would make the next try report success on a dead monitor.
        monitor = nullptr;
        return false;
    }
    eventSource = QString::fromLatin1(source);
    watch = new ReadableWatch(udev_monitor_get_fd(monitor), [this] { receive(); }, this);
    return true;
}

void UdevMonitor::startRetrying(int intervalMs)
{
    if (start()) {
        qCDebug(lcSensor).noquote() << "The USB device monitor runs, on the" << eventSource << "source";
        return;
    }
    if (!failureReported) {
        failureReported = true;
        qCWarning(lcSensor).noquote() << "The USB device monitor could not start; trying again every"
                                      << intervalMs / 1000.0 << "s";
    }
    if (!retryTimer) {
        retryTimer = new QTimer(this);
        connect(retryTimer, &QTimer::timeout, this, &UdevMonitor::retry);
    }
    retryTimer->start(intervalMs);
}

void UdevMonitor::retry()
{
    if (!start())
        return;
    retryTimer->stop();
    qCDebug(lcSensor).noquote() << "The USB device monitor runs now, on the" << eventSource << "source";
}

void UdevMonitor::receive()
{
    // The monitor's socket does not block: take every event queued.
    while (udev_device *device = udev_monitor_receive_device(monitor)) {
        if (sensorOnly && !isSensorUdevDevice(device)) {
            udev_device_unref(device);
            continue;
        }
        const DeviceAction action = classifyUdevAction(udev_device_get_action(device));
        // The uuid points into the device's memory, so it is copied before the unref.
        const char *uuid = udev_device_get_property_value(device, "SYNTH_UUID");
        currentSynthUuid = uuid ? QString::fromLatin1(uuid) : QString();
        udev_device_unref(device);
        if (sink)
            sink->deviceEvent(action);
        currentSynthUuid.clear();
    }
}
