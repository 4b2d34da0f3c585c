#pragma once

// The command line of kestrin-trace's commands, read with
// QCommandLineParser.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

struct ReplaySettings;

// The arguments after the command's name.
class CommandArguments
{
public:
    CommandArguments(int argc, char **argv) : argc(argc), argv(argv) {}

    // For QCommandLineParser::parse: the program's name, then the arguments.
    QStringList forParser() const;
    // An argument or option value as the process got it: the bytes of the
    // argument that reads as this text, so that a file name survives
    // whatever the locale makes of it.
    std::string bytes(const QString &text) const;
    // An option as it was written: "--name", or "-n" for a letter of a
    // group of short options.
    std::string option(const QString &name) const;
    // The last argument, empty when there is none.
    QString last() const;

private:
    int argc;
    char **argv;
};

// Gives the parser -h and --help.
void addHelpOption(QCommandLineParser &parser);

// Parses the arguments; false when the command ends at once with
// exitCode: after --help (the command's usage written, ExitOk) or after a
// mistake ("unknown option '--name' for COMMAND" or "option --name needs a
// value" written, ExitUsage).
bool parseCommand(QCommandLineParser &parser, const CommandArguments &arguments, const std::string &command,
                  int &exitCode);

// Calls visit for every value given to an option, in the order of the
// command line, until it returns false; false then.
bool visitOptionValues(const QCommandLineParser &parser, const CommandArguments &arguments,
                       const std::function<bool(const QString &name, const std::string &value)> &visit);

// --sensitivity, --trig-level and --hold-window as 32-bit integers and
// --alerts as on or off, every value in the order given (the last one
// counts); false with the message for the first bad one.
bool readReplaySettings(const QCommandLineParser &parser, const CommandArguments &arguments, ReplaySettings &settings,
                        std::string &error);
