#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include "alerts/alerthistory.h"

#include <cstdio>

namespace {

// Qt's options that the application object takes from the command line,
// with and without a value. They are known to the parser only so that they
// are not mistaken for errors; the help text leaves them out.
const char *const qtValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "display", "style",
    "stylesheet", "session", "name", "title", "geometry", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "qmljsdebugger",
};
const char *const qtFlagOptions[] = {
    "reverse", "widgetcount", "sync", "nograb", "dograb", "visual", "testability",
};

void addHidden(QCommandLineParser &parser, const char *name, bool takesValue)
{
    QCommandLineOption option(QString::fromLatin1(name));
    if (takesValue)
        option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text), stream);
    std::fflush(stream);
}

// The history as it is on disk, read only: the running program may be
// writing it, and it is the one that tidies it. Lines that do not read
// back are left out and told on standard error.
int printHistory()
{
    AlertHistory alerts;
    const bool whole = alerts.load(QDateTime::currentDateTimeUtc(), AlertHistory::ReadOnly);
    const QString file = QDir::toNativeSeparators(alerts.filePath());
    if (alerts.damage() == AlertHistory::Damage::Unreadable) {
        print(stderr, QStringLiteral("The alert history %1 is damaged; the program sets it aside at its next start.\n")
                          .arg(file));
        return 1;
    }
    print(stdout, alertHistoryReport(alerts));
    if (!whole) {
        print(stderr, QStringLiteral("The alert history %1 is damaged: %2 lines left out. The program keeps a copy "
                                     "and rewrites it at its next start.\n")
                          .arg(file)
                          .arg(alerts.skippedLines()));
        return 1;
    }
    return 0;
}

} // namespace

CommandLine parseCommandLine(int argc, char *argv[])
{
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRIN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Control panel and tray program for the Kestrin USB motion sensor."));
    // Qt's options take one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not addHelpOption(): its --help-all would list Qt's options, which
    // this program leaves to Qt.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption hidden(QStringLiteral("hidden"),
                                    QStringLiteral("Start with the panel hidden: only the tray icon shows "
                                                   "(minimised where the desktop has no tray)."));
    parser.addOption(hidden);
    const QCommandLineOption history(QStringLiteral("history"),
                                     QStringLiteral("Print the alerts of the last %1 days and end.")
                                         .arg(AlertHistory::keptDays));
    parser.addOption(history);
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Write the program's debug lines to standard error as well "
                                                    "as its warnings."));
    parser.addOption(verbose);
    for (const char *name : qtValueOptions)
        addHidden(parser, name, true);
    for (const char *name : qtFlagOptions)
        addHidden(parser, name, false);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    CommandLine result;
    bool parsed = parser.parse(arguments);
    QString error = parser.errorText();
    if (parsed && !parser.positionalArguments().isEmpty()) {
        parsed = false;
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
    }
    if (parsed && !parser.isSet(help) && !parser.isSet(version) && !parser.isSet(history)) {
        result.hidden = parser.isSet(hidden);
        result.verbose = parser.isSet(verbose);
        return result;
    }

    // The help text names the program from the application object's
    // arguments; a core application needs no display.
    QCoreApplication core(argc, argv);
    result.answered = true;
    if (!parsed) {
        print(stderr, error + QLatin1Char('\n') + parser.helpText());
        result.exitCode = 2;
    } else if (parser.isSet(help)) {
        print(stdout, parser.helpText());
    } else if (parser.isSet(history)) {
        result.exitCode = printHistory();
    } else {
        print(stdout, QCoreApplication::applicationName() + QLatin1Char(' ')
                          + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    }
    return result;
}
