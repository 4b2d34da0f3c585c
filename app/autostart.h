#pragma once

#include <QString>

// Starting at login, the freedesktop way: a desktop entry in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart) named after the
// program. Its content is the packaged autostart entry, which starts the
// program hidden in the tray.

// $XDG_CONFIG_HOME/autostart/kestrin-control.desktop
QString autostartFilePath();

// Whether the desktop starts the program at login: the file is there and
// does not turn itself off (Hidden=true, or X-GNOME-Autostart-enabled=false).
bool autostartEnabled(const QString &path = autostartFilePath());

// The entry to write for the given program file: the packaged entry, with
// Exec naming the program by name where that name finds this very program
// on PATH, else by its full path.
QByteArray autostartEntry(const QString &programPath);

// Writes the entry (atomically, synced) or removes it. Returns whether the
// file is now as asked.
bool setAutostartEnabled(bool enabled, const QString &programPath, const QString &path = autostartFilePath());
