#pragma once

// A stop asked of the program from outside (SIGTERM from the session at
// logout or from kill, SIGINT from a terminal, SIGHUP when the terminal
// goes) ends it as End Program does: the event loop returns, so what the
// program put on the desktop goes with it (the tray icon, a "not guarding"
// notification). Afterwards endByStopSignal() ends the process by that
// signal, so whoever started it still sees it stopped by the signal.

class QObject;

// Watches for the stop signals from now on; the watch is a child of parent.
void quitOnStopSignals(QObject *parent);

// After the event loop: when a stop signal ended it, ends the process by
// that signal; otherwise returns.
void endByStopSignal();
