#pragma once

class QDBusConnectionInterface;

// The bus daemon of the desktop's session bus, to ask who owns a name; null
// without a session bus. Without DBUS_SESSION_BUS_ADDRESS there is none: the
// bus library would otherwise start a bus of its own for the X display
// (autolaunch) only to find no desktop service on it.
QDBusConnectionInterface *sessionBusDaemon();
