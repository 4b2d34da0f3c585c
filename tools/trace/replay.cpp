#include "trace.h"

#include "detect/detection.h"

bool readScript(std::FILE *in, const std::string &sourceName, std::vector<ScriptSlot> &slots, std::string &error)
{
    std::string line;
    long lineNumber = 0;
    bool atEnd = false;
    while (!atEnd) {
        line.clear();
        int c;
        while ((c = std::fgetc(in)) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        if (c == EOF) {
            if (std::ferror(in)) {
                error = sourceName + ": read error after line " + std::to_string(lineNumber);
                return false;
            }
            atEnd = true;
            if (line.empty())
                break;
        }
        ++lineNumber;
        ScriptSlot slot;
        std::string why;
        switch (parseScriptLine(line, slot, why)) {
        case ScriptLineKind::Slot:
            slots.push_back(slot);
            break;
        case ScriptLineKind::Skip:
            break;
        case ScriptLineKind::Bad:
            error = sourceName + ":" + std::to_string(lineNumber) + ": " + why;
            return false;
        }
    }
    return true;
}

ReplaySummary replaySlots(const std::vector<ScriptSlot> &slots, const ReplaySettings &settings, std::FILE *out)
{
    disarmDetector();
    MotionDetector detector;
    std::int32_t holdCount = 0;
    ReplaySummary summary;

    std::fputs("tick,raw,filtered,baseline,output,motion,alert\n", out);
    for (const ScriptSlot &slot : slots) {
        const long tick = ++summary.ticks;
        bool alert = false;
        if (slot.kind == ScriptSlot::Sample) {
            const DetectionStep step = detector.detect(slot.value, settings.sensitivity, settings.trigLevel);
            if (alertDue(step, holdCount) && settings.alertsEnabled) {
                // What the dispatch does past the master switch.
                holdCount = 1;
                alert = true;
                ++summary.alerts;
                if (summary.firstAlertTick == 0)
                    summary.firstAlertTick = tick;
            }
            if (step.motion)
                ++summary.motionTicks;
            std::fprintf(out, "%ld,%u,%u,%u,%u,%d,%d\n", tick, slot.value, step.filtered, detector.baseline,
                         step.output, step.motion ? 1 : 0, alert ? 1 : 0);
        } else {
            std::fprintf(out, "%ld,%u,,%u,%u,0,0\n", tick, NoSample, detector.baseline, NoSample);
        }
        holdCount = advanceHoldCount(holdCount, settings.holdWindow);
    }
    return summary;
}
