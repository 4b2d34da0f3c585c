#include "udevmonitor.h"

UdevMonitor::UdevMonitor(DeviceEventSink *s, QObject *parent)
    : QObject(parent)
    , sink(s)
{
}

UdevMonitor::~UdevMonitor() = default;

bool UdevMonitor::start(const char *, const char *)
{
    return false;
}
