#pragma once

// The program's command line, read before the application object exists,
// so that --help, --version and a mistyped option are answered without a
// display, the sensor or the settings.
struct CommandLine
{
    // True when the command line has been answered and the program ends
    // with exitCode: 0 after --help, --version and --history, 1 when the
    // history file is damaged (its good lines printed all the same), 2
    // after an error.
    bool answered = false;
    int exitCode = 0;
    // --hidden: the panel stays hidden at start, only the tray icon shows.
    bool hidden = false;
    // --verbose: the program's debug lines are written too.
    bool verbose = false;
};

// Qt's own options (-platform, -display, -style, ...) are accepted and left
// in argv for the application object.
CommandLine parseCommandLine(int argc, char *argv[]);
