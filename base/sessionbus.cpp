/*
 * Checks address and connection before handing out the bus interface, which the connection owns,
 * not the caller.
 */
#include "sessionbus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

QDBusConnectionInterface *sessionBusDaemon()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return nullptr;
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() ? bus.interface() : nullptr;
}
