/*
 * Plays a sensor script through the motion detector slot by slot and writes a CSV row for each.
 * replayScript takes two passes: in the first readLines checks the lines, in the second
 * Replayer::step gets the slots and the rows are written, so a bad line is normally reported
 * before any CSV appears. Standard input cannot be read twice, so spoolStandardInput checks it
 * while copying it to a temporary file. replaySlots replays slots already in memory. The Replayer
 * carries the detector's state and the summary from slot to slot, so slots have to be stepped in
 * order and a new run needs a new Replayer.
 */
#include "trace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include <unistd.h>

// Returns true at the end of the input and also when visit returns false, so a visitor that stops
// early has to remember why, as replayScript does in written. A "repeat" line is passed over like
// a comment, so such a script is still read only once.
bool readLines(std::istream &in, const std::string &sourceName,
               const std::function<bool(const simscript::Line &)> &visit, std::string &error)
{
    simscript::Reader reader(in);
    simscript::Line line;
    while (reader.next(line)) {
        if (line.kind == simscript::Line::Invalid) {
            error = sourceName + ":" + std::to_string(reader.lineNumber()) + ": " + line.reason;
            return false;
        }
        if ((line.isSlot() || line.kind == simscript::Line::Mark) && !visit(line))
            return true;
    }
    // next() also returns false on a read error; without this test a script cut short would pass
    // as complete.
    if (in.bad()) {
        error = sourceName + ": read error";
        return false;
    }
    return true;
}

bool readScript(std::istream &in, const std::string &sourceName, std::vector<simscript::Line> &slots, std::string &error)
{
    std::vector<simscript::Line> read;
    const bool ok = readLines(in, sourceName, [&](const simscript::Line &line) {
        if (line.isSlot())
            read.push_back(line);
        return true;
    }, error);
    // The caller's slots are replaced only when the whole script was good.
    if (ok)
        slots = std::move(read);
    return ok;
}

Replayer::Replayer(const ReplaySettings &settings)
    : settings(settings)
{
}

ReplayTick Replayer::step(const simscript::Line &slot)
{
    ReplayTick t;
    t.tick = ++summary.ticks;
    t.marks = pendingMarks;
    pendingMarks = 0;
    const bool sample = slot.kind == simscript::Line::Sample;
    // A failed read and a slot without a report look the same to the detector: both arrive as
    // nullopt. An alert comes back through the callback, which sets t.alert from the gate's
    // answer.
    const TickResult result = detector.tick(sample ? std::optional<std::uint32_t>(slot.value) : std::nullopt,
                                            settings, holdCount, [this, &t] {
        // The dispatch's gate; a replay has no pause.
        AlertSwitches switches;
        switches.enabled = settings.alertsEnabled;
        t.alert = passAlertGate(switches, false, holdCount);
    });
    t.sample = result.sample;
    t.raw = result.raw;
    t.filtered = result.step.filtered;
    t.output = result.step.output;
    t.motion = result.step.motion;
    // Read after the tick, so the row shows the baseline this slot left behind and the threshold
    // worked out from it.
    t.baseline = detector.baseline;
    t.threshold = motionThreshold(detector.baseline, settings.trigLevel);
    summary.motionTicks += t.motion;
    if (t.alert) {
        ++summary.alerts;
        if (summary.firstAlertTick == 0)
            summary.firstAlertTick = t.tick;
    }
    return t;
}

// An empty text gives "# mark", the text door gives "# mark door". The text must hold no line
// break, or the rest of it would be read as a script line of its own.
bool writeMark(std::FILE *out, const std::string &text)
{
    return std::fprintf(out, "# mark%s%s\n", text.empty() ? "" : " ", text.c_str()) >= 0;
}

bool writeReplayHeader(std::FILE *out)
{
    return std::fputs("tick,raw,filtered,baseline,output,motion,alert,threshold,band_low,band_high,mark\n", out) >= 0;
}

bool writeReplayRow(std::FILE *out, const ReplayTick &t)
{
    // Signed 64-bit, because the baseline can lie below the threshold: 20 and 50 give a band from
    // -30 to 70, where unsigned arithmetic would wrap.
    const long long low = static_cast<long long>(t.baseline) - t.threshold;
    const long long high = static_cast<long long>(t.baseline) + t.threshold;
    int written;
    if (t.sample)
        written = std::fprintf(out, "%ld,%u,%u,%u,%u,%d,%d,%u,%lld,%lld,%d\n", t.tick, t.raw, t.filtered, t.baseline,
                               t.output, t.motion ? 1 : 0, t.alert ? 1 : 0, t.threshold, low, high, t.marks);
    else
        written = std::fprintf(out, "%ld,%u,,%u,%u,0,0,%u,%lld,%lld,%d\n", t.tick, NoSample, t.baseline, NoSample,
                               t.threshold, low, high, t.marks);
    return written >= 0;
}

ReplaySummary replaySlots(const std::vector<simscript::Line> &slots, const ReplaySettings &settings, std::FILE *out)
{
    Replayer replayer(settings);
    bool writing = writeReplayHeader(out);
    for (const simscript::Line &slot : slots) {
        const ReplayTick tick = replayer.step(slot);
        // After a failed write no further row is tried, but the stepping goes on, so the summary
        // still covers every slot.
        writing = writing && writeReplayRow(out, tick);
    }
    return replayer.summary;
}

namespace {

// The line the recorder writes for a slot or a mark.
bool writeScriptLine(std::FILE *out, const simscript::Line &line)
{
    switch (line.kind) {
    case simscript::Line::Sample:
        return std::fprintf(out, "%u\n", line.value) >= 0;
    case simscript::Line::Error:
        return std::fputs("error\n", out) >= 0;
    case simscript::Line::Mark:
        return writeMark(out, line.text);
    default:
        return std::fputs("-\n", out) >= 0;
    }
}

// Copies standard input into a temporary file, checking every line, and
// opens the copy for reading (its name is gone at once). False on failure,
// with the message written and the exit code set.
bool spoolStandardInput(std::ifstream &spooled, int &exitCode)
{
    const char *folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/kestrin-trace-XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable buffer, and name holds
    // the real path afterwards.
    const int fd = mkstemp(&name[0]);
    std::FILE *copy = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!copy) {
        std::fprintf(stderr, "kestrin-trace: cannot keep standard input in a temporary file: %s\n", std::strerror(errno));
        if (fd >= 0) {
            close(fd);
            unlink(name.c_str());
        }
        exitCode = ExitFailure;
        return false;
    }
    std::string error;
    bool written = true;
    const bool read = readLines(std::cin, "standard input", [&](const simscript::Line &line) {
        written = writeScriptLine(copy, line);
        return written;
    }, error);
    const int writeError = errno;
    // fclose stands first in the condition so that the copy is closed even after a failed write.
    // It also flushes the last lines, which have to be in the file before it is opened for
    // reading.
    written = std::fclose(copy) == 0 && written;
    // Has to come before unlink, which removes the name; the open stream then keeps the contents
    // until it is closed.
    spooled.open(name);
    unlink(name.c_str());
    if (!read) {
        std::fprintf(stderr, "kestrin-trace: %s; nothing replayed\n", error.c_str());
        exitCode = ExitUsage;
        return false;
    }
    if (!written || !spooled) {
        std::fprintf(stderr, "kestrin-trace: cannot keep standard input in a temporary file: %s\n",
                     std::strerror(written ? errno : writeError));
        exitCode = ExitFailure;
        return false;
    }
    return true;
}

} // namespace

int replayScript(const std::string &path, const ReplaySettings &settings, std::FILE *out, ReplaySummary &summary)
{
    const bool fromFile = !path.empty() && path != "-";
    const std::string source = fromFile ? path : "standard input";
    std::ifstream in;
    std::string error;
    if (fromFile) {
        std::ifstream check(path);
        if (!check) {
            std::fprintf(stderr, "kestrin-trace: cannot read '%s': %s\n", path.c_str(), std::strerror(errno));
            return ExitUsage;
        }
        if (!readLines(check, source, [](const simscript::Line &) { return true; }, error)) {
            std::fprintf(stderr, "kestrin-trace: %s; nothing replayed\n", error.c_str());
            return ExitUsage;
        }
        in.open(path);
        if (!in) {
            std::fprintf(stderr, "kestrin-trace: cannot read '%s': %s\n", path.c_str(), std::strerror(errno));
            return ExitUsage;
        }
    } else {
        int exitCode = ExitOk;
        if (!spoolStandardInput(in, exitCode))
            return exitCode;
    }

    Replayer replayer(settings);
    bool written = writeReplayHeader(out);
    const bool read = written && readLines(in, source, [&](const simscript::Line &line) {
        if (line.kind == simscript::Line::Mark) {
            replayer.mark();
            return true;
        }
        written = writeReplayRow(out, replayer.step(line));
        return written;
    }, error);
    summary = replayer.summary;
    // Rows can still sit in the stdio buffer, so a full disk may show only at this flush.
    if (written && (std::fflush(out) != 0 || std::ferror(out)))
        written = false;
    // Tested before read, because a failed header makes read false too, with no message in error.
    if (!written) {
        std::fprintf(stderr, "kestrin-trace: writing standard output failed: %s; replay stopped at tick %ld\n",
                     std::strerror(errno), summary.ticks);
        return ExitFailure;
    }
    if (!read) {
        // The file changed between the check and the replay.
        std::fprintf(stderr, "kestrin-trace: %s; replay stopped\n", error.c_str());
        return ExitUsage;
    }
    return ExitOk;
}
