// kestrin-trace: records the sensor into a script, and replays a script
// through the detector to show what each setting would have done.

#include <QCommandLineParser>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commandline.h"
#include "trace.h"

namespace {

// One command's entry in the help. writeUsage compares command with the name it was asked for and
// writes text as it stands, so the text brings its own indentation and final line break.
struct CommandUsage
{
    const char *command;
    const char *text;
};

// Written in this order when the whole usage is asked for. The defaults quoted in the texts are
// plain words here and have to be changed together with the code that sets them.
const CommandUsage Usages[] = {
    {"record",
     "  kestrin-trace record [--seconds N] [--out FILE]\n"
     "      Reads the sensor every 10 ms and writes one script line per tick (a sample,\n"
     "      '-' for no report, 'error' for a failed read) to FILE or standard output,\n"
     "      for N seconds or until Ctrl-C (or SIGTERM, SIGHUP). Enter (a line typed on\n"
     "      standard input, its text kept) or SIGUSR1 writes a mark: '# mark [text]'\n"
     "      before the next tick. The simulated sensor plays the script back, and\n"
     "      can be recorded from: LD_PRELOAD=build/libkestrin-simsensor.so\n"
     "      KESTRIN_SIM_SCRIPT=SCRIPT kestrin-trace record ...\n"},
    {"replay",
     "  kestrin-trace replay [--sensitivity N] [--trig-level N] [--hold-window S]\n"
     "                       [--alerts on|off] [FILE]\n"
     "      Runs a script (FILE, or standard input) through the detector, tick by tick\n"
     "      from start-up, and writes CSV: tick,raw,filtered,baseline,output,motion,\n"
     "      alert,threshold,band_low,band_high,mark (ticks count from 1; raw and output\n"
     "      as the readouts show them, 9999 on a tick without a sample; the band is the\n"
     "      baseline -/+ the threshold; mark counts the marks just before the tick).\n"
     "      Defaults: sensitivity 25, trigger level 50, hold window 10 s, alerts on.\n"
     "      A summary goes to standard error.\n"},
    {"sweep",
     "  kestrin-trace sweep [--sensitivity A..B] [--trig-level A..B] [--hold-window S]\n"
     "                      [--hit-window BEFORE,AFTER] [--csv] FILE\n"
     "      Replays the recording with every pair of the grid (default 1..100 each)\n"
     "      and writes a table: alerts, hits (alerts from BEFORE s before a mark to\n"
     "      AFTER s after it; default 1,3), false alarms (the other alerts), the first\n"
     "      alert in seconds, and the headroom: how far the output stayed below the\n"
     "      threshold away from the marks, in % of the threshold. A headroom of 0 or\n"
     "      less without a false alarm (marked '*' in the table) means the output\n"
     "      crossed the threshold there only while an alert was held off: the hold\n"
     "      time S (1..360, default 10) absorbed it.\n"},
    {"suggest",
     "  kestrin-trace suggest [--sensitivity A..B] [--trig-level A..B]\n"
     "                        [--hold-window S] [--hit-window BEFORE,AFTER] FILE\n"
     "      From a recording with marks: the pair that hits every mark without a false\n"
     "      alarm with the widest margin (a trigger level near 50 preferred within 5\n"
     "      points), ending with the line 'sensitivity=N trig-level=M'. Exit code 1\n"
     "      when no pair does, with the closest one.\n"},
    {"plot",
     "  kestrin-trace plot --out PICTURE.png|PICTURE.svg [--size WxH] [--sensitivity N]\n"
     "                     [--trig-level N] [--hold-window S] [--alerts on|off] FILE\n"
     "      The replay as a picture (default 1200x600): raw, filtered, output, the\n"
     "      threshold band, alerts and marks; a long recording as the lowest and\n"
     "      highest value of each pixel column. Needs no display.\n"},
};

const char ExitCodes[] =
    "Exit codes: 0 done, 1 the sensor or the output failed (or suggest found no\n"
    "pair), 2 bad arguments or input.\n";

// Checks the arguments before replayScript opens the script or writes CSV, so a bad option leaves
// standard output empty. An option that is not given keeps the value ReplaySettings starts with.
int runReplay(int argc, char **argv)
{
    const CommandArguments arguments(argc, argv);
    QCommandLineParser parser;
    // The third string names the value and so makes the option take one. The descriptions stay
    // empty because the help comes from Usages, not from the parser.
    parser.addOptions({{"sensitivity", "", "N"}, {"trig-level", "", "N"}, {"hold-window", "", "S"},
                       {"alerts", "", "on|off"}});
    int exitCode = ExitOk;
    if (!parseCommand(parser, arguments, "replay", exitCode))
        return exitCode;
    ReplaySettings settings;
    std::string error;
    if (!readReplaySettings(parser, arguments, settings, error))
        return usageError(error);
    const QStringList scripts = parser.positionalArguments();
    if (scripts.size() > 1)
        return usageError("replay takes one script, got '" + arguments.bytes(scripts[0]) + "' and '"
                          + arguments.bytes(scripts[1]) + "'");

    ReplaySummary summary;
    exitCode = replayScript(scripts.isEmpty() ? std::string() : arguments.bytes(scripts[0]), settings,
                                      stdout, summary);
    if (exitCode != ExitOk)
        return exitCode;
    // Goes to standard error so that it does not mix with the CSV on standard output. Ticks count
    // from 1, which leaves 0 free to mean that no alert came.
    std::fprintf(stderr, "ticks: %ld, motion ticks: %ld, alerts: %ld, first alert tick: %s\n", summary.ticks,
                 summary.motionTicks, summary.alerts,
                 summary.firstAlertTick > 0 ? std::to_string(summary.firstAlertTick).c_str() : "none");
    if (summary.marks > 0)
        std::fprintf(stderr, "marks: %ld\n", summary.marks);
    return ExitOk;
}

int runRecord(int argc, char **argv)
{
    const CommandArguments arguments(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"seconds", "", "N"}, {"out", "", "FILE"}});
    int exitCode = ExitOk;
    if (!parseCommand(parser, arguments, "record", exitCode))
        return exitCode;
    RecordSettings settings;
    std::string error;
    // The message doubles as the stop signal: the first bad value fills error and ends the walk,
    // so valid is false exactly when error has a text.
    const bool valid = visitOptionValues(parser, arguments, [&](const QString &name, const std::string &value) {
        if (name == QLatin1String("out")) {
            // An empty outPath means standard output to recordSensor, so --out= is refused here;
            // otherwise it would record there without a word.
            if (value.empty())
                error = "--out needs a file name";
            settings.outPath = value;
        } else if (!parseInt(value, 1, 24L * 3600 * 365, settings.seconds)) {
            // The lower bound of 1 matters: recordSensor turns the seconds into a tick limit and
            // the recorder takes 0 as no limit, so --seconds 0 would record until it is stopped.
            error = "--seconds takes a whole number of seconds from 1, got '" + value + "'";
        }
        return error.empty();
    });
    if (!valid)
        return usageError(error);
    if (!parser.positionalArguments().isEmpty())
        return usageError("record takes no script, got '" + arguments.bytes(parser.positionalArguments().first())
                          + "'");
    return recordSensor(argc, argv, settings);
}

// An empty command selects the whole usage, a name only that command's text; the exit codes follow
// in both cases. The caller picks the stream: standard output for help that was asked for,
// standard error when no command was given.
void writeUsage(std::FILE *out, const std::string &command)
{
    std::fputs("usage:\n", out);
    for (const CommandUsage &usage : Usages)
        if (command.empty() || command == usage.command)
            std::fputs(usage.text, out);
    if (command.empty())
        std::fputs("  kestrin-trace COMMAND --help\n"
                   "  kestrin-trace --version\n"
                   "  kestrin-trace --help\n",
                   out);
    std::fputs(ExitCodes, out);
}

} // namespace

int printUsage(const std::string &command)
{
    writeUsage(stdout, command);
    return ExitOk;
}

// Returns the exit code besides writing the message, so that a caller can end with it in one
// statement.
int usageError(const std::string &message)
{
    std::fprintf(stderr, "kestrin-trace: %s (see kestrin-trace --help)\n", message.c_str());
    return ExitUsage;
}

// Accepts a decimal integer within the limits, both included, and leaves value untouched
// otherwise. strtol allows leading blanks and a sign, so " 7" and "+7" give 7, while "7 " and "7s"
// fail.
bool parseInt(const std::string &text, long minimum, long maximum, long &value)
{
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    char *end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // end points at the first character not used: the x in "12x", the closing zero byte in "12". A
    // number too large for a long comes back clamped to the limit, and only errno tells it from
    // the limit itself.
    if (errno != 0 || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--version") {
        std::printf("kestrin-trace %s\n", KESTRIN_VERSION);
        return ExitOk;
    }
    if (command == "--help" || command == "-h")
        return printUsage(std::string());
    if (command == "replay")
        return runReplay(argc, argv);
    if (command == "record")
        return runRecord(argc, argv);
    if (command == "sweep")
        return runSweep(argc, argv);
    if (command == "suggest")
        return runSuggest(argc, argv);
    if (command == "plot")
        return runPlot(argc, argv);
    // Without a command the usage serves as the error message: it goes to standard error with
    // ExitUsage, whereas --help writes the same text to standard output with ExitOk.
    if (command.empty()) {
        writeUsage(stderr, std::string());
        return ExitUsage;
    }
    return usageError("unknown command '" + command + "'");
}
