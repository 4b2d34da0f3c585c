#pragma once

// Replays of one recording over a grid of the two detection knobs
// (sensitivity and trigger level). The filter and the baseline do not
// depend on the knobs: they are worked out once per recording, and each
// pair only stretches, tests and holds.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A recording as the tuning needs it, 4 bytes a tick, kept in blocks so
// that it grows without copies.
class Recording
{
public:
    static constexpr std::size_t BlockTicks = 1 << 16;

    // One tick: the filtered value (16 bits: the filter never leaves the
    // samples' range), the baseline (within the quiet band) and whether the
    // tick had a sample.
    static std::uint32_t pack(std::uint32_t filtered, std::uint32_t baseline, bool sample);
    static std::uint32_t filtered(std::uint32_t tick) { return tick & 0xffff; }
    static std::uint32_t baseline(std::uint32_t tick);
    static bool sample(std::uint32_t tick) { return (tick >> 21) & 1; }

    void append(std::uint32_t tick);
    // A mark before the next tick.
    void mark();

    long ticks() const { return count; }
    const std::vector<std::vector<std::uint32_t>> &blocks() const { return tickBlocks; }
    // The ticks right after marks, each once, in order, and how many marks
    // came before each.
    const std::vector<long> &markTicks() const { return markTickList; }
    const std::vector<long> &markCounts() const { return markCountList; }
    long marks() const { return markTotal; }

    // From this tick on (1-based) the detector tests its samples for motion;
    // after the end when it never does.
    long armedFrom = 0;

private:
    std::vector<std::vector<std::uint32_t>> tickBlocks;
    long count = 0;
    std::vector<long> markTickList;
    std::vector<long> markCountList;
    long markTotal = 0;
};

// Reads a recording and runs it through a fresh filter and baseline; on
// failure, false with a message.
bool loadRecording(const std::string &path, Recording &recording, std::string &error);

struct TuningOptions
{
    int sensitivityFrom = 1, sensitivityTo = 100;
    int trigLevelFrom = 1, trigLevelTo = 100;
    std::int32_t holdWindow = 10;
    long hitTicksBefore = 100;   // an alert this many ticks before a mark counts for it
    long hitTicksAfter = 300;    // ... and this many after it
};

struct PairResult
{
    int sensitivity = 0;
    int trigLevel = 0;
    long alerts = 0;
    long hits = 0;             // alerts within the hit window of a mark
    long falseAlarms = 0;      // the other alerts
    long firstAlertTick = 0;   // 0: none
    long marksHit = 0;         // marks with at least one alert in their window
    // How far the output stayed below the threshold away from the marks'
    // hit windows (held-off alerts included), as a percentage of the
    // threshold: 100 for an output that never left the baseline there, 0
    // or less for one that reached it.
    double headroom = 100;
    // How far the output went past the threshold at the mark that reached
    // least far, as a percentage of the threshold; 0 without marks.
    double markExcess = 0;

    // The output reached the threshold away from the marks, yet no false
    // alarm came: every such tick fell in the hold time of an alert.
    bool heldOffOnly() const { return headroom <= 0 && falseAlarms == 0; }
    // Every mark hit and no false alarm.
    bool fits(long marks) const { return marksHit == marks && falseAlarms == 0; }
    // The smaller of the two distances from the threshold.
    double margin() const { return headroom < markExcess ? headroom : markExcess; }
};

// Every pair of the grid, sensitivity by sensitivity and trigger level by
// trigger level, worked out on all cores. progress (may be empty) is called
// on the calling thread now and then with the pairs done so far.
std::vector<PairResult> sweepRecording(const Recording &recording, const TuningOptions &options,
                                       const std::function<void(long done, long total)> &progress);

// How many points of margin suggest gives up for a trigger level nearer
// the default.
constexpr double SuggestSlack = 5.0;

// The pair that fits with (nearly: SuggestSlack) the widest margin; null
// when none fits.
const PairResult *bestPair(const std::vector<PairResult> &results, long marks);
// The pair that comes nearest to fitting: most marks hit, then fewest
// false alarms, then widest margin.
const PairResult *closestPair(const std::vector<PairResult> &results);
