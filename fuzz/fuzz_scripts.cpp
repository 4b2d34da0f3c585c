// The sensor script reader that the simulated sensor and the trace tool
// share (simscript), with any bytes as the script: line by line, as a whole
// script, through the trace tool's readScript and a replay of what it read
// through the detector with extreme settings.
//
// Checked: samples within 0..65535; a line the way the recorder writes a
// slot reads back as that slot; the whole-script reader agrees with the
// line reader, line for line; past the end the last slot repeats (the
// whole script, with "repeat"); the trace tool refuses exactly the scripts
// with a bad line, and its replay has one tick per slot and an alert only
// on motion.

#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "simscript.h"
#include "trace.h"

namespace {

// The line the recorder writes for a slot.
std::string recorded(const simscript::Line &line)
{
    switch (line.kind) {
    case simscript::Line::Sample:
        return std::to_string(line.value);
    case simscript::Line::Error:
        return "error";
    default:
        return "-";
    }
}

bool sameSlot(const simscript::Line &a, const simscript::Line &b)
{
    return a.kind == b.kind && (a.kind != simscript::Line::Sample || a.value == b.value);
}

std::FILE *sink = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    sink = std::fopen("/dev/null", "w");
    return sink ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    // Line by line, as std::getline splits them.
    std::vector<simscript::Line> slotLines;
    std::size_t badLines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const simscript::Line line = simscript::parseLine(text.substr(start, end - start));
        if (line.isSlot()) {
            FUZZ_CHECK(line.kind != simscript::Line::Sample || line.value <= 65535u);
            FUZZ_CHECK(sameSlot(simscript::parseLine(recorded(line)), line));
            slotLines.push_back(line);
        } else if (line.kind == simscript::Line::Invalid) {
            FUZZ_CHECK(!line.reason.empty());
            ++badLines;
        }
        start = end + 1;
    }

    // The whole-script reader agrees.
    std::istringstream stream(text);
    const simscript::Script script = simscript::parseScript(stream);
    FUZZ_CHECK(script.problems.size() == badLines);
    FUZZ_CHECK(script.slotLines.size() == slotLines.size());
    for (std::size_t i = 0; i < slotLines.size(); ++i)
        FUZZ_CHECK(sameSlot(script.slotLines[i], slotLines[i]));
    if (!slotLines.empty())
        FUZZ_CHECK(sameSlot(script.slot(slotLines.size() + 1000),
                            script.repeats ? slotLines[(slotLines.size() + 1000) % slotLines.size()] : slotLines.back()));
    else
        FUZZ_CHECK(script.slot(0).kind == simscript::Line::NoReport);

    // The trace tool: refuses a script with a bad line, replays the rest.
    std::istringstream traceStream(text);
    std::vector<simscript::Line> slots;
    std::string error;
    const bool read = readScript(traceStream, "fuzz", slots, error);
    FUZZ_CHECK(read == (badLines == 0));
    if (!read) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(slots.size() == slotLines.size());
    ReplaySettings settings;
    if (!slots.empty() && slots.front().kind == simscript::Line::Sample) {
        // Settings from the script itself, the extremes included.
        const unsigned v = slots.front().value;
        const std::int32_t choices[] = {INT_MIN, -1, 0, 1, 50, 100, 360, INT_MAX};
        settings.sensitivity = choices[v & 7];
        settings.trigLevel = choices[(v >> 3) & 7];
        settings.holdWindow = choices[(v >> 6) & 7];
        settings.alertsEnabled = (v >> 9) & 1;
    }
    const ReplaySummary summary = replaySlots(slots, settings, sink);
    FUZZ_CHECK(summary.ticks == long(slots.size()));
    FUZZ_CHECK(summary.alerts <= summary.motionTicks);
    return 0;
}
