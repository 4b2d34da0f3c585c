#include "trace.h"

#include "detect/detection.h"

bool readScript(std::istream &in, const std::string &sourceName, std::vector<simscript::Line> &slots, std::string &error)
{
    simscript::Script script = simscript::parseScript(in);
    if (in.bad()) {
        error = sourceName + ": read error";
        return false;
    }
    if (!script.problems.empty()) {
        const simscript::Problem &first = script.problems.front();
        error = sourceName + ":" + std::to_string(first.lineNumber) + ": " + first.reason;
        return false;
    }
    slots = std::move(script.slotLines);
    return true;
}

ReplaySummary replaySlots(const std::vector<simscript::Line> &slots, const ReplaySettings &settings, std::FILE *out)
{
    disarmDetector();
    MotionDetector detector;
    std::int32_t holdCount = 0;
    ReplaySummary summary;

    std::fputs("tick,raw,filtered,baseline,output,motion,alert\n", out);
    for (const simscript::Line &slot : slots) {
        const long tick = ++summary.ticks;
        bool alert = false;
        if (slot.kind == simscript::Line::Sample) {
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
