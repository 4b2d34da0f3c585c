/*
 * Works out how pairs of sensitivity and trigger level would have fared on one recording. Loading
 * sends the lines once through the detector and keeps the filtered value, baseline and armed state
 * of each tick. The sweep replays those ticks with one sensitivity per work item; its threads only
 * read the shared input and write separate rows, so they need no lock. The selection functions
 * then pick a pair from the flat result list and return a pointer into it, valid only while that
 * list is unchanged.
 */
#include "tuning.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "trace.h"

bool loadRecording(const std::string &path, Recording &recording, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    // Filled on the side and moved out at the end, so a failed load leaves the caller's recording
    // as it was.
    Recording read;
    // The armed flag is not a member of the detector, so a fresh detector alone would start with
    // what an earlier run left. It is cleared again after the loop for the same reason.
    disarmDetector();
    MotionDetector detector;
    const bool ok = readLines(in, path, [&](const simscript::Line &line) {
        if (line.kind == simscript::Line::Mark) {
            // A mark read after three ticks gets 4. One that follows the last slot points one past
            // the recorded ticks, which coverMarks allows for.
            read.markTicks.push_back(long(read.ticks.size()) + 1);
            return true;
        }
        Recording::Tick tick;
        if (line.kind == simscript::Line::Sample) {
            tick.sample = true;
            // Taken before detect runs, so it is the state this tick starts with and not the one
            // it leaves behind.
            tick.armed = detectorArmed;
            // The knobs only matter past the filter and the baseline.
            tick.filtered = detector.detect(line.value, 1, 1).filtered;
        }
        // Stored for ticks without a sample too; they carry the baseline as the last sample left
        // it.
        tick.baseline = static_cast<std::uint16_t>(detector.baseline);
        read.ticks.push_back(tick);
        return true;
    }, error);
    disarmDetector();
    if (ok)
        recording = std::move(read);
    return ok;
}

namespace {

// distance / threshold, compared without dividing.
struct Ratio
{
    std::uint64_t distance = 0;
    std::uint64_t threshold = 1;

    bool operator>(const Ratio &other) const
    {
        // 30/20 against 50/40 compares 1200 with 1000. A distance of at most 2^31 times a 32-bit
        // threshold stays within 64 bits.
        return distance * other.threshold > other.distance * threshold;
    }
    // 30 against a threshold of 20 gives 50, and 15 against 20 gives -25.
    double percentOver() const { return 100.0 * (double(distance) / double(threshold) - 1.0); }
};

// The ticks after an alert in which no alert can come: the alert's tick
// plus the count of the hold bookkeeping back to 0. Beyond limit: never.
long holdTicks(std::int32_t holdWindow, long limit)
{
    // An alert leaves the count at 1. If the window never brings it back to 0, the loop gives up
    // at limit + 1, which the caller makes longer than the recording, so one alert blocks all
    // later ones.
    std::int32_t count = 1;
    long ticks = 0;
    do {
        count = advanceHoldCount(count, holdWindow);
        ++ticks;
    } while (count != 0 && ticks <= limit);
    return ticks;
}

// For every tick, the marks whose hit window holds it: first..last, or -1.
struct MarkCover
{
    // Two numbers are enough because marks are in order and their windows equally long, so the
    // marks over a tick are neighbours. With marks at 500 and 700 and the default window, tick 650
    // has first 0 and last 1.
    std::vector<int> first, last;
};

MarkCover coverMarks(const Recording &recording, const TuningOptions &options)
{
    const long n = long(recording.ticks.size());
    MarkCover cover;
    cover.first.assign(std::size_t(n), -1);
    cover.last.assign(std::size_t(n), -1);
    for (std::size_t j = 0; j < recording.markTicks.size(); ++j) {
        // Both ends are cut to the recorded ticks: a mark at tick 50 with 100 ticks before it
        // starts at 1.
        const long from = std::max(1L, recording.markTicks[j] - options.hitTicksBefore);
        const long to = std::min(n, recording.markTicks[j] + options.hitTicksAfter);
        for (long tick = from; tick <= to; ++tick) {
            const std::size_t i = std::size_t(tick - 1);
            if (cover.first[i] < 0)
                cover.first[i] = int(j);
            cover.last[i] = int(j);
        }
    }
    return cover;
}

// Shared by all workers and only read. It refers to the recording and options without copying
// them, so both must outlive the sweep.
struct SweepContext
{
    const Recording &recording;
    const TuningOptions &options;
    MarkCover cover;
    long hold;
};

// One sensitivity, every trigger level of the grid.
void sweepSensitivity(const SweepContext &c, int sensitivity, PairResult *row)
{
    const std::vector<Recording::Tick> &ticks = c.recording.ticks;
    const std::size_t n = ticks.size();
    const float gain = sensitivityGain(sensitivity);
    // At most 2^31: it fits in 32 bits.
    std::vector<std::uint32_t> distance(n, 0);
    // The distance from the baseline does not depend on the trigger level, so it is worked out
    // once here and reused for the whole row.
    for (std::size_t i = 0; i < n; ++i) {
        if (ticks[i].sample)
            distance[i] = std::uint32_t(
                outputDistance(stretchedOutput(ticks[i].filtered, ticks[i].baseline, gain), ticks[i].baseline));
    }

    const std::size_t marks = c.recording.markTicks.size();
    std::vector<Ratio> peak(marks);
    std::vector<char> hit(marks);
    for (int trigLevel = c.options.trigLevelFrom; trigLevel <= c.options.trigLevelTo; ++trigLevel) {
        PairResult r;
        r.sensitivity = sensitivity;
        r.trigLevel = trigLevel;
        std::fill(peak.begin(), peak.end(), Ratio());
        std::fill(hit.begin(), hit.end(), 0);
        Ratio quiet;
        long nextAllowed = 1;
        for (std::size_t i = 0; i < n; ++i) {
            const Recording::Tick &t = ticks[i];
            // Such ticks can neither alert nor count as a peak. The hold still passes over them,
            // because nextAllowed is a tick number and not a count of samples.
            if (!t.sample || !t.armed)
                continue;
            const long tick = long(i) + 1;
            const Ratio now{distance[i], motionThreshold(t.baseline, trigLevel)};
            const int first = c.cover.first[i];
            const bool open = tick >= nextAllowed;
            // Peaks are noted before the hold is tested, so an output that crosses the threshold
            // during a hold still shows in headroom and markExcess.
            if (first >= 0) {
                for (int j = first; j <= c.cover.last[i]; ++j)
                    if (now > peak[std::size_t(j)])
                        peak[std::size_t(j)] = now;
            } else if (now > quiet) {
                quiet = now;
            }
            // Reaching the threshold is enough: distance 20 at threshold 20 alerts.
            if (!open || now.distance < now.threshold)
                continue;
            ++r.alerts;
            if (r.firstAlertTick == 0)
                r.firstAlertTick = tick;
            // With a hold of 10, an alert at tick 100 allows the next one at 110.
            nextAllowed = tick + c.hold;
            if (first >= 0) {
                // One alert counts as one hit even where windows overlap, yet it marks each of the
                // covered marks as hit.
                ++r.hits;
                for (int j = first; j <= c.cover.last[i]; ++j)
                    hit[std::size_t(j)] = 1;
            } else {
                ++r.falseAlarms;
            }
        }
        // If nothing moved outside the windows, quiet is still 0/1, which is -100 percent over and
        // so a headroom of 100.
        r.headroom = -quiet.percentOver();
        r.marksHit = long(std::count(hit.begin(), hit.end(), 1));
        if (marks > 0) {
            r.markExcess = peak.front().percentOver();
            for (const Ratio &p : peak)
                r.markExcess = std::min(r.markExcess, p.percentOver());
        }
        row[trigLevel - c.options.trigLevelFrom] = r;
    }
}

} // namespace

std::vector<PairResult> sweepRecording(const Recording &recording, const TuningOptions &options,
                                       const std::function<void(long, long)> &progress)
{
    const SweepContext context{recording, options, coverMarks(recording, options),
                               holdTicks(options.holdWindow, long(recording.ticks.size()) + 1)};
    const int sensitivities = options.sensitivityTo - options.sensitivityFrom + 1;
    const int trigLevels = options.trigLevelTo - options.trigLevelFrom + 1;
    std::vector<PairResult> results(std::size_t(sensitivities) * std::size_t(trigLevels));

    std::atomic<int> next{0};
    std::atomic<int> done{0};
    auto work = [&]() {
        // The atomic counter hands each sensitivity to one worker. done goes up only after the row
        // is finished, so progress does not run ahead of the results.
        for (int k; (k = next++) < sensitivities; ++done)
            sweepSensitivity(context, options.sensitivityFrom + k, &results[std::size_t(k) * std::size_t(trigLevels)]);
    };
    // hardware_concurrency may return 0 when the number is unknown; one worker is then started.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::min<unsigned>(cores, unsigned(sensitivities)); ++i)
        workers.emplace_back(work);
    const long total = long(results.size());
    if (progress) {
        while (done < sensitivities) {
            progress(long(done) * trigLevels, total);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        progress(total, total);
    }
    // Needed even when done has reached the end: destroying a thread that was not joined
    // terminates the program.
    for (std::thread &worker : workers)
        worker.join();
    return results;
}

const PairResult *bestPair(const std::vector<PairResult> &results, std::size_t marks)
{
    const PairResult *widest = nullptr;
    for (const PairResult &r : results)
        if (r.fits(marks) && (!widest || r.margin() > widest->margin()))
            widest = &r;
    if (!widest)
        return nullptr;
    // Many pairs come close to the widest margin (it follows the ratio of
    // gain to trigger level, and low levels gain a little from the
    // rounding of the output): within SuggestSlack points of it, the pair
    // whose trigger level is nearest the stored default wins, so that the
    // slider can mostly stay and the dial does the tuning.
    const PairResult *best = widest;
    const int defaultLevel = ReplaySettings().trigLevel;
    for (const PairResult &r : results) {
        // With a widest margin of 40, pairs from 35 up stay in the running. The widest pair itself
        // is the starting choice, so there is a result whenever one pair fits.
        if (!r.fits(marks) || r.margin() < widest->margin() - SuggestSlack)
            continue;
        const int distance = std::abs(r.trigLevel - defaultLevel);
        const int bestDistance = std::abs(best->trigLevel - defaultLevel);
        if (distance < bestDistance || (distance == bestDistance && r.margin() > best->margin()))
            best = &r;
    }
    return best;
}

const PairResult *closestPair(const std::vector<PairResult> &results)
{
    const PairResult *closest = nullptr;
    for (const PairResult &r : results) {
        // On a full tie the earlier pair stays. The result is null only for an empty list.
        if (!closest || r.marksHit > closest->marksHit
            || (r.marksHit == closest->marksHit
                && (r.falseAlarms < closest->falseAlarms
                    || (r.falseAlarms == closest->falseAlarms && r.margin() > closest->margin()))))
            closest = &r;
    }
    return closest;
}
