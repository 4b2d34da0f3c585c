#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "detect/detection.h"
#include "simscript.h"

// The exit codes of kestrin-trace.
enum TraceExit { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// The detection settings a replay runs with and the master switch; the
// defaults are those of a fresh settings store.
struct ReplaySettings : DetectionSettings
{
    bool alertsEnabled = true;
};

struct ReplaySummary
{
    long ticks = 0;
    long motionTicks = 0;
    long alerts = 0;
    long firstAlertTick = 0;   // 1-based; 0 when no alert was raised
    long marks = 0;
};

// What one tick of a replay gave.
struct ReplayTick
{
    long tick = 0;                   // 1-based
    bool sample = false;             // false: no report or a failed read
    std::uint32_t raw = NoSample;
    std::uint32_t filtered = 0;
    std::uint32_t baseline = InitialBaseline;
    std::uint32_t output = NoSample;
    std::uint32_t threshold = 0;     // the motion threshold at this baseline
    bool motion = false;
    bool alert = false;
    int marks = 0;                   // marks just before this tick
};

// A fresh detector fed one slot per poll tick, with the alert hold
// bookkeeping of the program.
class Replayer
{
public:
    explicit Replayer(const ReplaySettings &settings);

    ReplayTick step(const simscript::Line &slot);
    // A mark before the next slot.
    void mark() { ++pendingMarks; ++summary.marks; }

    ReplaySummary summary;

private:
    ReplaySettings settings;
    MotionDetector detector;
    std::int32_t holdCount = 0;
    int pendingMarks = 0;
};

// The line "# mark [text]" of a script; false when the write failed.
bool writeMark(std::FILE *out, const std::string &text);

// The CSV header and rows of a replay; false when the write failed.
bool writeReplayHeader(std::FILE *out);
bool writeReplayRow(std::FILE *out, const ReplayTick &tick);

// Calls visit for every slot and mark line of a script, in order, until
// visit returns false; stops at the first bad line with false and a
// message naming the source and the line. Reads in constant memory.
bool readLines(std::istream &in, const std::string &sourceName,
               const std::function<bool(const simscript::Line &)> &visit, std::string &error);

// Replays a script onto out (header first), reading it twice: a check of
// every line before the first row, then the replay. Standard input ("-" or
// an empty path) is kept in a temporary file for the second reading.
// Returns the exit code; messages go to standard error.
int replayScript(const std::string &path, const ReplaySettings &settings, std::FILE *out, ReplaySummary &summary);

// Reads a whole script's slots.
bool readScript(std::istream &in, const std::string &sourceName, std::vector<simscript::Line> &slots, std::string &error);

// Runs the slots through a fresh detector, one poll tick each, and writes
// the CSV rows (header first) to out.
ReplaySummary replaySlots(const std::vector<simscript::Line> &slots, const ReplaySettings &settings, std::FILE *out);

struct RecordSettings
{
    long seconds = 0;          // 0: until interrupted
    std::string outPath;       // empty: standard output
};

// Records the sensor until the time is up or SIGINT, SIGTERM or SIGHUP
// arrives; marks come from lines on standard input and from SIGUSR1.
int recordSensor(int argc, char **argv, const RecordSettings &settings);

// The tuning commands: sweep, suggest and plot.
int runSweep(int argc, char **argv);
int runSuggest(int argc, char **argv);
int runPlot(int argc, char **argv);

// The usage of one command (all of them for an empty name) on standard
// output; returns ExitOk.
int printUsage(const std::string &command);

// "kestrin-trace: MESSAGE (see kestrin-trace --help)" on standard error;
// returns ExitUsage.
int usageError(const std::string &message);

// A decimal integer within minimum..maximum, nothing else.
bool parseInt(const std::string &text, long minimum, long maximum, long &value);
