// The sweep and suggest commands: their options and their output.

#include <QCommandLineParser>
#include <QStringList>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "commandline.h"
#include "trace.h"
#include "tuning.h"
#include "tuningoptions.h"

namespace {

// Without ".." the whole text serves as both ends, so "40" gives 40..40, while "20..60" gives 20
// and 60. A range that runs backwards is refused. The bounds are written only once both ends have
// passed, so a refused text leaves them as they were.
bool parseRange(const QString &text, int &from, int &to)
{
    const int dots = text.indexOf(QLatin1String(".."));
    long a = 0, b = 0;
    const std::string first = (dots < 0 ? text : text.left(dots)).toStdString();
    const std::string second = (dots < 0 ? text : text.mid(dots + 2)).toStdString();
    if (!parseInt(first, 1, 100, a) || !parseInt(second, 1, 100, b) || a > b)
        return false;
    from = int(a);
    to = int(b);
    return true;
}

// Turns seconds into ticks at 100 a second: "2.5" becomes 250. ticks is left alone on failure.
bool parseSeconds(const QString &text, long &ticks)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !(seconds >= 0) || seconds > 3600)
        return false;
    // Rounded, not cut off: 0.29 * 100 comes out just under 29 in a double, and a plain cast would
    // give 28.
    ticks = std::lround(seconds * 100);
    return true;
}

// Tick 0 stands for no alert and gives an empty string; tick 250 gives "2.50".
std::string seconds(long tick)
{
    if (tick == 0)
        return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", tick / 100.0);
    return text;
}

} // namespace

// False means that the command is over, not that it failed: --help ends here as well. Either way
// exitCode is set, and the caller returns it. The texts of --sensitivity and --trig-level are only
// accepted here; parseGrid reads them.
bool TuningCommand::parse(int argc, char **argv, const std::vector<QCommandLineOption> &extra)
{
    const CommandArguments arguments(argc, argv);
    parser.addOption({"sensitivity", "", "N"});
    parser.addOption({"trig-level", "", "N"});
    parser.addOption({"hold-window", "", "S"});
    for (const QCommandLineOption &option : extra)
        parser.addOption(option);
    addHelpOption(parser);
    // parse, unlike QCommandLineParser::process, doesn't end the program on a bad option, so the
    // message and the exit code stay with this command.
    if (!parser.parse(arguments.forParser())) {
        exitCode = usageError(command + ": " + parser.errorText().toStdString());
        return false;
    }
    // Looked at before the files are counted, so that --help works without a recording.
    if (parser.isSet("help")) {
        exitCode = printUsage(command);
        return false;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        exitCode = usageError(command + " takes one recording, got " + std::to_string(files.size()));
        return false;
    }
    path = arguments.bytes(files.first());
    if (parser.isSet("hold-window")) {
        // A replay takes what an edited store may hold; the tuning is for
        // the panel, whose hold time runs from 1 to 360 s.
        const bool panelRange = command != "plot";
        long value = 0;
        if (!parseInt(parser.value("hold-window").toStdString(), panelRange ? 1 : INT_MIN, panelRange ? 360 : INT_MAX,
                      value)) {
            exitCode = usageError("--hold-window takes " + std::string(panelRange ? "whole seconds 1..360" : "a 32-bit integer")
                                  + ", got '" + arguments.bytes(parser.value("hold-window")) + "'");
            return false;
        }
        // Both ranges above lie within 32 bits, so the cast loses nothing.
        options.holdWindow = std::int32_t(value);
    }
    return true;
}

// Needs a successful parse first. An option that isn't given keeps its default, so with neither
// grid option the sweep covers 100 x 100 = 10000 pairs.
bool TuningCommand::parseGrid()
{
    static const char *const names[] = {"sensitivity", "trig-level"};
    // In the same order as names: the index pairs each option with the bounds it fills.
    int *bounds[][2] = {{&options.sensitivityFrom, &options.sensitivityTo},
                        {&options.trigLevelFrom, &options.trigLevelTo}};
    for (int i = 0; i < 2; ++i) {
        const QString name = QLatin1String(names[i]);
        if (parser.isSet(name) && !parseRange(parser.value(name), *bounds[i][0], *bounds[i][1])) {
            exitCode = usageError("--" + name.toStdString() + " takes N or FROM..TO within 1..100, got '"
                                  + parser.value(name).toStdString() + "'");
            return false;
        }
    }
    // isSet only knows registered options, so the callers hand hit-window to parse as an extra
    // one. "1,3" gives 100 ticks before a mark and 300 after it, the same as the defaults.
    if (parser.isSet("hit-window")) {
        const QStringList parts = parser.value("hit-window").split(QLatin1Char(','));
        if (parts.size() != 2 || !parseSeconds(parts[0], options.hitTicksBefore)
            || !parseSeconds(parts[1], options.hitTicksAfter)) {
            exitCode = usageError("--hit-window takes BEFORE,AFTER in seconds (0..3600), got '"
                                  + parser.value("hit-window").toStdString() + "'");
            return false;
        }
    }
    return true;
}

bool TuningCommand::load()
{
    std::string error;
    if (!loadRecording(path, recording, error)) {
        std::fprintf(stderr, "kestrin-trace: %s\n", error.c_str());
        exitCode = ExitUsage;
        return false;
    }
    return true;
}

// Runs after parseGrid and load, whose bounds and recording it uses. Progress goes to standard
// error, apart from the results, and only when that is a terminal; otherwise the function stays
// empty and no "\r" lines end up in a log.
std::vector<PairResult> TuningCommand::sweep()
{
    const bool terminal = isatty(STDERR_FILENO);
    std::function<void(long, long)> progress;
    if (terminal)
        progress = [](long done, long total) {
            std::fprintf(stderr, "\rreplaying: %ld of %ld setting pairs", done, total);
            if (done == total)
                std::fputs("\n", stderr);
            std::fflush(stderr);
        };
    return sweepRecording(recording, options, progress);
}

int TuningCommand::finish()
{
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kestrin-trace: writing standard output failed: %s\n", std::strerror(errno));
        return ExitFailure;
    }
    return ExitOk;
}

int runSweep(int argc, char **argv)
{
    TuningCommand c("sweep");
    // The order matters: parse fills the parser that parseGrid reads and the path that load opens,
    // and a bad option is reported before the recording is read.
    if (!c.parse(argc, argv, {{"hit-window", "", "B,A"}, {"csv", ""}}) || !c.parseGrid() || !c.load())
        return c.exitCode;
    const std::vector<PairResult> results = c.sweep();
    const bool csv = c.parser.isSet("csv");
    std::fputs(csv ? "sensitivity,trig_level,alerts,hits,false_alarms,first_alert_s,headroom\n"
                   : "sensitivity trig_level alerts  hits false_alarms first_alert_s headroom\n",
               stdout);
    bool absorbed = false;
    for (const PairResult &r : results) {
        const std::string first = seconds(r.firstAlertTick);
        if (csv) {
            std::printf("%d,%d,%ld,%ld,%ld,%s,%.1f\n", r.sensitivity, r.trigLevel, r.alerts, r.hits, r.falseAlarms,
                        first.c_str(), r.headroom);
            // Skips the star and the footnote, which would break the columns for a CSV reader.
            continue;
        }
        const bool held = r.heldOffOnly();
        absorbed = absorbed || held;
        // A negative result means the write failed; the loop stops and finish reports it.
        if (std::printf("%11d %10d %6ld %5ld %12ld %13s %7.0f%%%s\n", r.sensitivity, r.trigLevel, r.alerts, r.hits,
                        r.falseAlarms, first.empty() ? "-" : first.c_str(), r.headroom, held ? "*" : "")
            < 0)
            break;
    }
    if (absorbed)
        std::printf("* the output reached the threshold away from the marks, but only while an alert was held off:\n"
                    "  no false alarm with a hold time of %d s, though a shorter one may give one there\n",
                    int(c.options.holdWindow));
    return c.finish();
}

int runSuggest(int argc, char **argv)
{
    TuningCommand c("suggest");
    if (!c.parse(argc, argv, {{"hit-window", "", "B,A"}}) || !c.parseGrid() || !c.load())
        return c.exitCode;
    const std::size_t marks = std::size_t(c.recording.marks());
    // With no marks, fits would hold for every pair without a false alarm (0 of 0 marks hit), and
    // the suggestion would mean nothing.
    if (marks == 0) {
        std::fprintf(stderr,
                     "kestrin-trace: %s has no marks; suggest needs a recording with a mark each time someone "
                     "walked past (Enter or SIGUSR1 during record)\n",
                     c.path.c_str());
        return ExitUsage;
    }
    const std::vector<PairResult> results = c.sweep();
    const PairResult *best = bestPair(results, long(marks));
    if (!best) {
        // The grid holds at least one pair, since parseRange refuses reversed bounds, so there is
        // a closest one to print.
        const PairResult *closest = closestPair(results);
        std::fprintf(stderr,
                     "kestrin-trace: no setting pair hits all %zu marks without a false alarm; closest: "
                     "sensitivity %d, trigger level %d, with %ld of %zu marks hit and %ld false alarm%s\n",
                     marks, closest->sensitivity, closest->trigLevel, closest->marksHit, marks, closest->falseAlarms,
                     closest->falseAlarms == 1 ? "" : "s");
        return ExitFailure;
    }
    std::printf("Suggested: sensitivity %d, trigger level %d, margin %.0f%%\n", best->sensitivity, best->trigLevel,
                best->margin());
    // Here headroom is 0 or less, so its sign is turned for the message: -12 prints as 12% past
    // the threshold.
    if (best->heldOffOnly())
        std::printf("  all %zu marks hit, no false alarm; at the marks the output went at least %.0f%% past the "
                    "threshold; elsewhere it went up to %.0f%% past it, but only while an alert was held off (hold "
                    "time %d s)\n",
                    marks, best->markExcess, -best->headroom, int(c.options.holdWindow));
    else
        std::printf("  all %zu marks hit, no false alarm; at the marks the output went at least %.0f%% past the "
                    "threshold, elsewhere it stayed at least %.0f%% below it\n",
                    marks, best->markExcess, best->headroom);
    std::printf("On the panel (\"Advanced\" page): Detection Range %d, Trigger Level %d, then Apply\n",
                best->sensitivity, best->trigLevel);
    std::printf("sensitivity=%d trig-level=%d\n", best->sensitivity, best->trigLevel);
    return c.finish();
}
