// kestrin-trace: records the sensor into a script, and replays a script
// through the detector to show what each setting would have done.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "trace.h"

namespace {

const char Usage[] =
    "usage:\n"
    "  kestrin-trace record [--seconds N] [--out FILE]\n"
    "      Reads the sensor every 10 ms and writes one script line per tick (a sample,\n"
    "      '-' for no report, 'error' for a failed read) to FILE or standard output,\n"
    "      for N seconds or until Ctrl-C (or SIGTERM, SIGHUP). Enter (a line typed on\n"
    "      standard input, its text kept) or SIGUSR1 writes a mark: '# mark [text]'\n"
    "      before the next tick. The simulated sensor plays the script back.\n"
    "  kestrin-trace replay [--sensitivity N] [--trig-level N] [--hold-window S]\n"
    "                       [--alerts on|off] [FILE]\n"
    "      Runs a script (FILE, or standard input) through the detector, tick by tick\n"
    "      from start-up, and writes CSV: tick,raw,filtered,baseline,output,motion,\n"
    "      alert,threshold,band_low,band_high,mark (ticks count from 1; raw and output\n"
    "      as the readouts show them, 9999 on a tick without a sample; the band is the\n"
    "      baseline -/+ the threshold; mark counts the marks just before the tick).\n"
    "      Defaults: sensitivity 25, trigger level 50, hold window 10 s, alerts on.\n"
    "      A summary goes to standard error.\n"
    "  kestrin-trace sweep [--sensitivity A..B] [--trig-level A..B] [--hold-window S]\n"
    "                      [--hit-window BEFORE,AFTER] [--csv] FILE\n"
    "      Replays the recording with every pair of the grid (default 1..100 each)\n"
    "      and writes a table: alerts, hits (alerts from BEFORE s before a mark to\n"
    "      AFTER s after it; default 1,3), false alarms (the other alerts), the first\n"
    "      alert in seconds, and the headroom: how far the output stayed below the\n"
    "      threshold away from the marks, in % of the threshold.\n"
    "  kestrin-trace suggest [--sensitivity A..B] [--trig-level A..B]\n"
    "                        [--hold-window S] [--hit-window BEFORE,AFTER] FILE\n"
    "      From a recording with marks: the pair that hits every mark without a false\n"
    "      alarm with the widest margin (a trigger level near 50 preferred within 5\n"
    "      points), ending with the line 'sensitivity=N trig-level=M'. Exit code 1\n"
    "      when no pair does, with the closest one.\n"
    "  kestrin-trace plot --out PICTURE.png|PICTURE.svg [--size WxH] [--sensitivity N]\n"
    "                     [--trig-level N] [--hold-window S] [--alerts on|off] FILE\n"
    "      The replay as a picture (default 1200x600): raw, filtered, output, the\n"
    "      threshold band, alerts and marks. Needs no display.\n"
    "  kestrin-trace --version\n"
    "  kestrin-trace --help\n"
    "Exit codes: 0 done, 1 the sensor or the output failed (or suggest found no\n"
    "pair), 2 bad arguments or input.\n";


// Walks the arguments after the command: options with their values
// ("--name value" or "--name=value") and plain arguments.
class Arguments
{
public:
    Arguments(int argc, char **argv) : args(argv + 2, argv + argc) {}

    // False at the end. For an option, name is set ("--seconds"); for a
    // plain argument name is empty.
    bool next(std::string &name, std::string &value)
    {
        if (position >= args.size())
            return false;
        const std::string arg = args[position++];
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0 && !optionsEnded) {
            const std::size_t equals = arg.find('=');
            name = arg.substr(0, equals);
            hasInlineValue = equals != std::string::npos;
            value = hasInlineValue ? arg.substr(equals + 1) : std::string();
        } else if (arg == "--" && !optionsEnded) {
            optionsEnded = true;
            return next(name, value);
        } else {
            name.clear();
            value = arg;
        }
        return true;
    }

    // The value of the option just read.
    bool takeValue(const std::string &name, std::string &value, std::string &error)
    {
        if (hasInlineValue)
            return true;
        if (position >= args.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        value = args[position++];
        return true;
    }

private:
    std::vector<std::string> args;
    std::size_t position = 0;
    bool hasInlineValue = false;
    bool optionsEnded = false;
};

int runReplay(int argc, char **argv)
{
    ReplaySettings settings;
    std::string path;
    bool havePath = false;
    Arguments arguments(argc, argv);
    std::string name, value, error;
    while (arguments.next(name, value)) {
        if (name.empty()) {
            if (havePath)
                return usageError("replay takes one script, got '" + path + "' and '" + value + "'");
            path = value;
            havePath = true;
            continue;
        }
        if (name != "--sensitivity" && name != "--trig-level" && name != "--hold-window" && name != "--alerts")
            return usageError("unknown option '" + name + "' for replay");
        if (!arguments.takeValue(name, value, error))
            return usageError(error);
        if (name == "--alerts") {
            if (value != "on" && value != "off")
                return usageError("--alerts takes 'on' or 'off', got '" + value + "'");
            settings.alertsEnabled = value == "on";
            continue;
        }
        // Any 32-bit value a settings store can hold is accepted, so a
        // replay can show what an edited store would do.
        long number = 0;
        if (!parseInt(value, INT_MIN, INT_MAX, number))
            return usageError(name + " takes a 32-bit integer, got '" + value + "'");
        if (name == "--sensitivity")
            settings.sensitivity = static_cast<std::int32_t>(number);
        else if (name == "--trig-level")
            settings.trigLevel = static_cast<std::int32_t>(number);
        else
            settings.holdWindow = static_cast<std::int32_t>(number);
    }

    ReplaySummary summary;
    const int exitCode = replayScript(havePath ? path : std::string(), settings, stdout, summary);
    if (exitCode != ExitOk)
        return exitCode;
    std::fprintf(stderr, "ticks: %ld, motion ticks: %ld, alerts: %ld, first alert tick: %s\n", summary.ticks,
                 summary.motionTicks, summary.alerts,
                 summary.firstAlertTick > 0 ? std::to_string(summary.firstAlertTick).c_str() : "none");
    if (summary.marks > 0)
        std::fprintf(stderr, "marks: %ld\n", summary.marks);
    return ExitOk;
}

int runRecord(int argc, char **argv)
{
    RecordSettings settings;
    Arguments arguments(argc, argv);
    std::string name, value, error;
    while (arguments.next(name, value)) {
        if (name.empty())
            return usageError("record takes no script, got '" + value + "'");
        if (name != "--seconds" && name != "--out")
            return usageError("unknown option '" + name + "' for record");
        if (!arguments.takeValue(name, value, error))
            return usageError(error);
        if (name == "--out") {
            if (value.empty())
                return usageError("--out needs a file name");
            settings.outPath = value;
        } else if (!parseInt(value, 1, 24L * 3600 * 365, settings.seconds)) {
            return usageError("--seconds takes a whole number of seconds from 1, got '" + value + "'");
        }
    }
    return recordSensor(argc, argv, settings);
}

} // namespace

int usageError(const std::string &message)
{
    std::fprintf(stderr, "kestrin-trace: %s (see kestrin-trace --help)\n", message.c_str());
    return ExitUsage;
}

bool parseInt(const std::string &text, long minimum, long maximum, long &value)
{
    if (text.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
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
    if (command == "--help" || command == "-h") {
        std::fputs(Usage, stdout);
        return ExitOk;
    }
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
    if (command.empty()) {
        std::fputs(Usage, stderr);
        return ExitUsage;
    }
    return usageError("unknown command '" + command + "'");
}
