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

// What an enabled entry starts, for the program running from programPath.
enum class AutostartTarget {
    None,           // no entry, or one switched off
    ThisProgram,    // the running program (its name on PATH, or its path)
    OtherCopy,      // another kestrin-control, such as a build folder's
    MissingProgram, // a program that is not there (any more)
    OtherCommand,   // a command of the user's own (a wrapper, a script)
};
AutostartTarget autostartTarget(const QString &programPath, const QString &path = autostartFilePath());

// Whether "Start at login" shows ticked: the entry starts this program, or
// a command of the user's own that is left as it is.
bool autostartStartsProgram(const QString &programPath, const QString &path = autostartFilePath());

// At start: an entry whose program is gone (a build folder removed, a
// package uninstalled) is written anew for the running program; the
// user asked to start at login. One for another copy is left alone.
// Returns the target after.
AutostartTarget repairAutostart(const QString &programPath, const QString &path = autostartFilePath());

// The entry to write for the given program file: the packaged entry, with
// Exec naming the program by name where that name finds this very program
// on PATH, else by its full path.
QByteArray autostartEntry(const QString &programPath);

// Writes the entry (a new file renamed over whatever was there, a link
// itself rather than through it; synced) or removes it. Returns whether
// the file is now as asked.
bool setAutostartEnabled(bool enabled, const QString &programPath, const QString &path = autostartFilePath());
