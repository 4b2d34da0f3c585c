// The two readers of sensor scripts, with any bytes as the script: the
// simulated sensor's (simscript::parseScript) and the trace tool's
// (readScript, then a replay through the detector).
//
// Checked: both readers take every line the same way (slot, skip or bad,
// and the same sample); samples are within 0..65535; every slot written
// back as a line reads as the same slot; the simulator's slot lookup past
// the end repeats the last slot; the replay counts one tick per slot.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "scriptformat.h"
#include "simscript.h"
#include "trace.h"

namespace {

ScriptLineKind kindOf(const simscript::Line &line)
{
    switch (line.kind) {
    case simscript::Line::Sample:
    case simscript::Line::NoReport:
    case simscript::Line::Error:
        return ScriptLineKind::Slot;
    case simscript::Line::Skip:
        return ScriptLineKind::Skip;
    case simscript::Line::Invalid:
        break;
    }
    return ScriptLineKind::Bad;
}

bool sameSlot(const simscript::Line &a, const ScriptSlot &b)
{
    switch (a.kind) {
    case simscript::Line::Sample:
        return b.kind == ScriptSlot::Sample && a.value == b.value;
    case simscript::Line::NoReport:
        return b.kind == ScriptSlot::NoReport;
    case simscript::Line::Error:
        return b.kind == ScriptSlot::ReadError;
    default:
        return false;
    }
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

    // Line by line, both readers agree.
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const simscript::Line sim = simscript::parseLine(line);
        ScriptSlot slot;
        std::string why;
        const ScriptLineKind kind = parseScriptLine(line, slot, why);
        FUZZ_CHECK(kind == kindOf(sim));
        if (kind == ScriptLineKind::Slot) {
            FUZZ_CHECK(sameSlot(sim, slot));
            FUZZ_CHECK(slot.kind != ScriptSlot::Sample || slot.value <= 65535u);
            ScriptSlot again;
            FUZZ_CHECK(parseScriptLine(formatScriptSlot(slot), again, why) == ScriptLineKind::Slot);
            FUZZ_CHECK(again.kind == slot.kind && again.value == slot.value);
        } else if (kind == ScriptLineKind::Bad) {
            FUZZ_CHECK(!why.empty() && !sim.reason.empty());
        }
        start = end + 1;
    }

    // The simulator's whole-script reader.
    std::istringstream stream(text);
    const simscript::Script script = simscript::parseScript(stream);
    for (const simscript::Line &line : script.slotLines)
        FUZZ_CHECK(line.isSlot() && (line.kind != simscript::Line::Sample || line.value <= 65535u));
    if (!script.slotLines.empty()) {
        const simscript::Line last = script.slot(script.slotLines.size() + 1000);
        FUZZ_CHECK(last.kind == script.slotLines.back().kind && last.value == script.slotLines.back().value);
    } else {
        FUZZ_CHECK(script.slot(0).kind == simscript::Line::NoReport);
    }

    // The trace tool's reader and a replay of what it read.
    std::vector<ScriptSlot> slots;
    std::string error;
    std::FILE *in = size > 0 ? fmemopen(const_cast<std::uint8_t *>(data), size, "r") : std::fopen("/dev/null", "r");
    FUZZ_CHECK(in != nullptr);
    const bool read = readScript(in, "fuzz", slots, error);
    std::fclose(in);
    if (read) {
        FUZZ_CHECK(script.problems.empty());
        FUZZ_CHECK(slots.size() == script.slotLines.size());
        for (std::size_t i = 0; i < slots.size(); ++i)
            FUZZ_CHECK(sameSlot(script.slotLines[i], slots[i]));
        ReplaySettings settings;
        if (!slots.empty() && slots.front().kind == ScriptSlot::Sample) {
            // Settings from the script itself, the extremes included.
            const std::uint32_t v = slots.front().value;
            const std::int32_t choices[] = {INT32_MIN, -1, 0, 1, 50, 100, 360, INT32_MAX};
            settings.sensitivity = choices[v & 7];
            settings.trigLevel = choices[(v >> 3) & 7];
            settings.holdWindow = choices[(v >> 6) & 7];
            settings.alertsEnabled = (v >> 9) & 1;
        }
        const ReplaySummary summary = replaySlots(slots, settings, sink);
        FUZZ_CHECK(summary.ticks == long(slots.size()));
        FUZZ_CHECK(summary.alerts <= summary.motionTicks);
    } else {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(!script.problems.empty());
    }
    return 0;
}
