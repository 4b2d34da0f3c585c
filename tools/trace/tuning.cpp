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

std::uint32_t Recording::pack(std::uint32_t filtered, std::uint32_t baseline, bool sample)
{
    return filtered | (baseline - QuietBandLow) << 16 | std::uint32_t(sample) << 21;
}

std::uint32_t Recording::baseline(std::uint32_t tick)
{
    return QuietBandLow + ((tick >> 16) & 0x1f);
}

void Recording::append(std::uint32_t tick)
{
    if (tickBlocks.empty() || tickBlocks.back().size() == BlockTicks) {
        tickBlocks.emplace_back();
        tickBlocks.back().reserve(BlockTicks);
    }
    tickBlocks.back().push_back(tick);
    ++count;
}

void Recording::mark()
{
    // Marks before the same tick share their hit window.
    if (markTickList.empty() || markTickList.back() != count + 1) {
        markTickList.push_back(count + 1);
        markCountList.push_back(0);
    }
    ++markCountList.back();
    ++markTotal;
}

// The packing holds what the detector can give.
static_assert(QuietBandHigh - QuietBandLow < 32, "a baseline takes 5 bits");

bool loadRecording(const std::string &path, Recording &recording, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    Recording read;
    MotionDetector detector;
    bool armed = false;
    const bool ok = readLines(in, path, [&](const simscript::Line &line) {
        if (line.kind == simscript::Line::Mark) {
            read.mark();
            return true;
        }
        std::uint32_t filtered = 0;
        if (line.kind == simscript::Line::Sample) {
            if (!armed && detector.detectorArmed) {
                armed = true;
                read.armedFrom = read.ticks() + 1;
            }
            // The knobs only matter past the filter and the baseline.
            filtered = detector.detect(line.value, 1, 1).filtered;
        }
        read.append(Recording::pack(filtered, detector.baseline, line.kind == simscript::Line::Sample));
        return true;
    }, error);
    if (!armed)
        read.armedFrom = read.ticks() + 1;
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
    // The hold as the alert's dispatch starts it; the sweep's alerts are
    // never held back by the switches.
    std::int32_t count = 0;
    passAlertGate(AlertSwitches(), false, count);
    long ticks = 0;
    do {
        count = advanceHoldCount(count, holdWindow);
        ++ticks;
    } while (count != 0 && ticks <= limit);
    return ticks;
}

struct SweepContext
{
    const Recording &recording;
    const TuningOptions &options;
    long hold;
    // The most marks whose hit windows are open at one tick.
    std::size_t openMarks;
};

// The marks (indexes into markTicks) whose hit window holds a tick: from
// the first whose window has not ended to the last whose window has begun;
// none when first > last. Both only move forward as the ticks do.
struct MarkWindow
{
    std::uint32_t first = 0, last = 0;   // last is one past
};

class MarkCursor
{
public:
    MarkCursor(const Recording &recording, const TuningOptions &options)
        : ticks(recording.markTicks()), before(options.hitTicksBefore), after(options.hitTicksAfter)
    {
    }

    MarkWindow at(long tick)
    {
        while (window.first < ticks.size() && ticks[window.first] + after < tick)
            ++window.first;
        window.last = std::max(window.last, window.first);
        while (window.last < ticks.size() && ticks[window.last] - before <= tick)
            ++window.last;
        return window;
    }

private:
    const std::vector<long> &ticks;
    const long before, after;
    MarkWindow window;
};

std::size_t mostOpenMarks(const Recording &recording, const TuningOptions &options)
{
    // The marks open with mark j all begin before j's window ends.
    const std::vector<long> &ticks = recording.markTicks();
    std::size_t most = 0;
    for (std::size_t j = 0, k = 0; j < ticks.size(); ++j) {
        k = std::max(k, j);
        while (k < ticks.size() && ticks[k] - options.hitTicksBefore <= ticks[j] + options.hitTicksAfter)
            ++k;
        most = std::max(most, k - j);
    }
    return most;
}

// One pair's replay as it goes through the recording, block by block.
class PairSweep
{
public:
    PairSweep(const SweepContext &c, int sensitivity, int trigLevel)
        : recording(c.recording), hold(c.hold), capacity(std::max<std::size_t>(1, c.openMarks)), peak(capacity),
          hit(capacity)
    {
        r.sensitivity = sensitivity;
        r.trigLevel = trigLevel;
        for (std::uint32_t b = QuietBandLow; b <= QuietBandHigh; ++b)
            thresholds[b - QuietBandLow] = motionThreshold(b, trigLevel);
    }

    // Ticks from..from + n - 1 (1-based) of a block, with their distances
    // and the marks whose windows hold them.
    void run(long from, const std::uint32_t *ticks, const std::uint32_t *distance, const MarkWindow *windows,
             std::size_t n)
    {
        // Kept in locals through the loop, where the stores of hits could
        // alias them.
        Ratio loudest = quiet;
        long next = nextAllowed;
        const long armedFrom = recording.armedFrom;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t t = ticks[i];
            const long tick = from + long(i);
            if (!Recording::sample(t) || tick < armedFrom)
                continue;
            const Ratio now{distance[i], thresholds[Recording::baseline(t) - QuietBandLow]};
            const MarkWindow w = windows[i];
            const bool covered = w.first < w.last;
            if (covered) {
                open(w);
                for (std::size_t j = w.first; j < w.last; ++j)
                    if (now > peak[j % capacity])
                        peak[j % capacity] = now;
            } else if (now > loudest) {
                loudest = now;
            }
            if (tick < next || now.distance < now.threshold)
                continue;
            ++r.alerts;
            if (r.firstAlertTick == 0)
                r.firstAlertTick = tick;
            next = tick + hold;
            if (covered) {
                ++r.hits;
                for (std::size_t j = w.first; j < w.last; ++j)
                    hit[j % capacity] = 1;
            } else {
                ++r.falseAlarms;
            }
        }
        quiet = loudest;
        nextAllowed = next;
    }

    PairResult finish()
    {
        const auto marks = std::uint32_t(recording.markTicks().size());
        open(MarkWindow{marks, marks});
        r.headroom = -quiet.percentOver();
        if (recording.marks() > 0)
            r.markExcess = leastExcess;
        return r;
    }

private:
    // Counts the marks whose window ended and starts those whose window
    // began; a mark that began and ended between two tested ticks saw none.
    void open(const MarkWindow &w)
    {
        for (; closed < w.first; ++closed) {
            const std::size_t slot = closed % capacity;
            const bool seen = closed < opened;
            if (seen && hit[slot])
                r.marksHit += recording.markCounts()[closed];
            const double excess = seen ? peak[slot].percentOver() : Ratio().percentOver();
            if (closed == 0 || excess < leastExcess)
                leastExcess = excess;
        }
        opened = std::max(opened, closed);
        for (; opened < w.last; ++opened) {
            peak[opened % capacity] = Ratio();
            hit[opened % capacity] = 0;
        }
    }

    const Recording &recording;
    const long hold;
    std::uint32_t thresholds[QuietBandHigh - QuietBandLow + 1];   // by baseline
    const std::size_t capacity;
    std::vector<Ratio> peak;   // of the open marks, by index modulo capacity
    std::vector<char> hit;
    std::size_t opened = 0, closed = 0;
    double leastExcess = 0;
    Ratio quiet;
    long nextAllowed = 1;
    PairResult r;
};

// One sensitivity, every trigger level of the grid, a block of the
// recording at a time.
void sweepSensitivity(const SweepContext &c, int sensitivity, PairResult *row)
{
    const float gain = sensitivityGain(sensitivity);
    std::vector<PairSweep> pairs;
    for (int trigLevel = c.options.trigLevelFrom; trigLevel <= c.options.trigLevelTo; ++trigLevel)
        pairs.emplace_back(c, sensitivity, trigLevel);
    MarkCursor cursor(c.recording, c.options);
    // A few thousand ticks at a time, each worked out once for all the
    // trigger levels. A distance is at most 2^31: it fits in 32 bits.
    constexpr std::size_t ChunkTicks = 8192;
    std::vector<std::uint32_t> distance(ChunkTicks);
    std::vector<MarkWindow> windows(ChunkTicks);
    long from = 1;
    for (const std::vector<std::uint32_t> &block : c.recording.blocks()) {
        for (std::size_t start = 0; start < block.size(); start += ChunkTicks) {
            const std::uint32_t *ticks = block.data() + start;
            const std::size_t n = std::min(ChunkTicks, block.size() - start);
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t t = ticks[i];
                const std::uint32_t baseline = Recording::baseline(t);
                distance[i] = Recording::sample(t) ? std::uint32_t(outputDistance(
                                  stretchedOutput(Recording::filtered(t), baseline, gain), baseline))
                                                   : 0;
                windows[i] = cursor.at(from + long(i));
            }
            for (PairSweep &pair : pairs)
                pair.run(from, ticks, distance.data(), windows.data(), n);
            from += long(n);
        }
    }
    for (std::size_t k = 0; k < pairs.size(); ++k)
        row[k] = pairs[k].finish();
}

} // namespace

std::vector<PairResult> sweepRecording(const Recording &recording, const TuningOptions &options,
                                       const std::function<void(long, long)> &progress)
{
    const SweepContext context{recording, options, holdTicks(options.holdWindow, recording.ticks() + 1),
                               mostOpenMarks(recording, options)};
    const int sensitivities = options.sensitivityTo - options.sensitivityFrom + 1;
    const int trigLevels = options.trigLevelTo - options.trigLevelFrom + 1;
    std::vector<PairResult> results(std::size_t(sensitivities) * std::size_t(trigLevels));

    std::atomic<int> next{0};
    std::atomic<int> done{0};
    auto work = [&]() {
        for (int k; (k = next++) < sensitivities; ++done)
            sweepSensitivity(context, options.sensitivityFrom + k, &results[std::size_t(k) * std::size_t(trigLevels)]);
    };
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
    for (std::thread &worker : workers)
        worker.join();
    return results;
}

const PairResult *bestPair(const std::vector<PairResult> &results, long marks)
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
