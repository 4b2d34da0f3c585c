/*
 * Turns a command's arguments into parsed options and then into settings, while keeping the bytes
 * the process was given within reach. A command adds its own options to the parser and calls
 * parseCommand, and ends with exitCode when that gives false. Otherwise it walks the values with
 * visitOptionValues, directly or through readReplaySettings. The parser sees text decoded by Qt,
 * so values and option names go back to argv through CommandArguments before they reach a setting
 * or a message. CommandArguments keeps the argv pointer, not a copy, so argv has to outlive it.
 */
#include "commandline.h"

#include <QHash>

#include <climits>
#include <cstring>

#include "trace.h"

QStringList CommandArguments::forParser() const
{
    QStringList list{QStringLiteral("kestrin-trace")};
    // argv[0] is the program and argv[1] the command's name, so the command's arguments start at
    // 2.
    for (int i = 2; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

std::string CommandArguments::bytes(const QString &text) const
{
    for (int i = 2; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == text)
            return argv[i];
    }
    // A value given as --name=value is the part of its argument after the
    // first '='.
    for (int i = 2; i < argc; ++i) {
        // For --out=a=b this stops at the first '=', so the value compared is a=b.
        const char *equals = argv[i][0] == '-' && argv[i][1] == '-' ? std::strchr(argv[i], '=') : nullptr;
        if (equals && QString::fromLocal8Bit(equals + 1) == text)
            return equals + 1;
    }
    return text.toLocal8Bit().toStdString();
}

std::string CommandArguments::option(const QString &name) const
{
    const QString dashed = QLatin1String("--") + name;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // The '=' is part of the prefix, so that --out is not taken for a longer name such as
        // --output=x.
        if (argument == dashed || argument.startsWith(dashed + QLatin1Char('=')))
            return std::string(argv[i]).substr(0, std::string(argv[i]).find('='));
    }
    return "-" + name.toLocal8Bit().toStdString();
}

QString CommandArguments::last() const
{
    return argc > 2 ? QString::fromLocal8Bit(argv[argc - 1]) : QString();
}

void addHelpOption(QCommandLineParser &parser)
{
    parser.addOption({{"h", "help"}, ""});
}

bool parseCommand(QCommandLineParser &parser, const CommandArguments &arguments, const std::string &command,
                  int &exitCode)
{
    addHelpOption(parser);
    if (parser.parse(arguments.forParser())) {
        if (!parser.isSet("help"))
            return true;
        exitCode = printUsage(command);
        return false;
    }
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        exitCode = usageError("unknown option '" + arguments.option(unknown.first()) + "' for " + command);
    } else {
        // Every option but --help takes a value, so the one other mistake is
        // an option at the end without one.
        exitCode = usageError("option " + arguments.bytes(arguments.last()) + " needs a value");
    }
    return false;
}

bool visitOptionValues(const QCommandLineParser &parser, const CommandArguments &arguments,
                       const std::function<bool(const QString &name, const std::string &value)> &visit)
{
    QHash<QString, int> seen;
    for (const QString &name : parser.optionNames()) {
        const QStringList values = parser.values(name);
        // optionNames() holds a name once for each time it was given, and values() holds that
        // name's values in the same order, so the count so far is the index. With --trig-level 30
        // --alerts on --trig-level 40 the indexes are 0, 0 and 1, and visit gets 30, on and 40.
        const int index = seen[name]++;
        if (index < values.size() && !visit(name, arguments.bytes(values[index])))
            return false;
    }
    return true;
}

bool readReplaySettings(const QCommandLineParser &parser, const CommandArguments &arguments, ReplaySettings &settings,
                        std::string &error)
{
    return visitOptionValues(parser, arguments, [&](const QString &name, const std::string &value) {
        if (name == QLatin1String("alerts")) {
            if (value != "on" && value != "off") {
                error = "--alerts takes 'on' or 'off', got '" + value + "'";
                return false;
            }
            settings.alertsEnabled = value == "on";
            return true;
        }
        std::int32_t *field = name == QLatin1String("sensitivity") ? &settings.sensitivity
                              : name == QLatin1String("trig-level") ? &settings.trigLevel
                              : name == QLatin1String("hold-window") ? &settings.holdWindow
                                                                     : nullptr;
        // A name that is no replay setting is passed over, so a command can read its own options
        // in a separate walk.
        if (!field)
            return true;
        // Any 32-bit value a settings store can hold is accepted, so a
        // replay can show what an edited store would do.
        long number = 0;
        if (!parseInt(value, INT_MIN, INT_MAX, number)) {
            error = "--" + name.toStdString() + " takes a 32-bit integer, got '" + value + "'";
            return false;
        }
        *field = static_cast<std::int32_t>(number);
        return true;
    });
}
