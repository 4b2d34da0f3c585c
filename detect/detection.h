#pragma once

// The motion detector's arithmetic, free of Qt so that the application and
// the command-line tools run the very same code on every sample.
//
// A raw sample is smoothed by a scalar Kalman filter; filtered values in a
// narrow quiet band around mid-scale feed a histogram whose most frequent
// value is the baseline; the distance from the baseline is stretched by a
// gain that grows exponentially with the sensitivity; motion is a stretched
// value at least a trigger-level percentage of the headroom away from the
// baseline. The rounding of every step is part of the behaviour: the filter
// works in double precision, the gain and the output in single precision.

#include <cstdint>
#include <optional>

// One-dimensional Kalman filter for a constant level.
class KalmanFilter
{
public:
    KalmanFilter(double measurementNoise, double processNoise);

    // Takes one measurement; returns the new estimate truncated toward zero.
    std::uint32_t update(std::uint32_t measurement);

    double x = 511.0;   // estimate
    double p = 1.0;     // error covariance
    double q;           // process noise, added after every update but the first
    double r;           // measurement noise
    double dt = 0.0;    // 0 until the first update has finished, then 1
};

// The quiet band that feeds the baseline histogram.
constexpr std::uint32_t QuietBandLow = 500;
constexpr std::uint32_t QuietBandHigh = 523;
constexpr std::uint32_t HistogramSize = 1024;
constexpr std::uint32_t InitialBaseline = 511;
constexpr std::uint32_t InitialBaselineCount = 20;  // head start of value 511
constexpr std::uint32_t WarmUpSamples = 20;
constexpr std::uint32_t SamplePositionCycle = 600;

// The value the readouts and the plot show on a tick without a sample.
constexpr std::uint32_t NoSample = 9999;

// Gain for a sensitivity: 0.0947 x 2.718^(0.0465 x s) in double precision,
// s being the setting taken as unsigned, rounded to single precision. A
// negative or huge setting (from about 1950 on) gives an infinite gain.
float sensitivityGain(std::int32_t sensitivity);

// The stretched value: (filtered - baseline) x gain + baseline, each step
// rounded to single precision, truncated toward zero and returned as the
// low 32 bits of a signed value (a value below zero reads as a large
// unsigned number). Out-of-range results saturate at the limits of a signed
// 32-bit value; a result that is not a number (an infinite gain times no
// distance) means no distance and gives the baseline.
std::uint32_t stretchedOutput(std::uint32_t filtered, std::uint32_t baseline, float gain);

// ((1024 - baseline) x trigger level) / 100 in unsigned arithmetic. A
// trigger level below 1 counts as 1.
std::uint32_t motionThreshold(std::uint32_t baseline, std::int32_t trigLevel);

// |output - baseline|, the difference taken as a signed 32-bit value.
std::uint64_t outputDistance(std::uint32_t output, std::uint32_t baseline);

// The output's distance from the baseline compared with the threshold.
bool isMotion(std::uint32_t output, std::uint32_t baseline, std::uint32_t threshold);

// One tick of the alert hold bookkeeping: a running count advances, any
// other count becomes 0, and a count past 100 ticks per second of the hold
// window (a window below 1 s counts as 1 s) starts over at 0.
std::int32_t advanceHoldCount(std::int32_t holdCount, std::int32_t holdWindowSeconds);

// What one processed sample gave.
struct DetectionStep
{
    std::uint32_t filtered = 0;
    std::uint32_t output = 0;
    bool motion = false;
};

// Motion asks for an alert only while no alert is being held off.
inline bool alertDue(const DetectionStep &step, std::int32_t holdCount)
{
    return step.motion && holdCount == 0;
}

// What holds alerts back besides the hold count.
struct AlertSwitches
{
    bool enabled = true;   // the master switch
    bool paused = false;   // a pause from the tray
};

// The hold count an alert starts; advanceHoldCount takes it back to 0 once
// the hold window has passed.
constexpr std::int32_t AlertHoldStart = 1;

// The alert gate, which the alert dispatch puts every alert through (one
// that alertDue asked for, or one forced): a forced alert always gets past
// it, any other only with the master switch on and no pause. An alert that
// gets past starts the hold. True when it got past.
inline bool passAlertGate(const AlertSwitches &switches, bool forced, std::int32_t &holdCount)
{
    if (!forced && (!switches.enabled || switches.paused))
        return false;
    holdCount = AlertHoldStart;
    return true;
}

// The three detection settings as the settings record holds them.
struct DetectionSettings
{
    std::int32_t sensitivity = 25;
    std::int32_t trigLevel = 50;
    std::int32_t holdWindow = 10;   // seconds
};

// What one poll tick gave.
struct TickResult
{
    bool sample = false;              // false: no report or a failed read
    std::uint32_t raw = NoSample;     // the sample, or the no-sample value
    // The processed sample; without one, the output is the no-sample value.
    DetectionStep step;
    bool alertAsked = false;          // motion with no alert held off
};

// The state that one sample after another builds up: filter, baseline
// histogram and position in the sample cycle.
class MotionDetector
{
public:
    MotionDetector();

    // Filters the sample, tracks the baseline and tests for motion with the
    // given settings (read afresh for every sample).
    DetectionStep detect(std::uint32_t raw, std::int32_t sensitivity, std::int32_t trigLevel);

    // One sample and the alert decision: motion while holdCount is 0 calls
    // raiseAlert, the alert dispatch, which starts the hold (passAlertGate)
    // when it does raise an alert.
    template <typename RaiseAlert>
    TickResult detectAndAlert(std::uint32_t raw, const DetectionSettings &settings, const std::int32_t &holdCount,
                              RaiseAlert &&raiseAlert)
    {
        TickResult result;
        result.sample = true;
        result.raw = raw;
        result.step = detect(raw, settings.sensitivity, settings.trigLevel);
        result.alertAsked = alertDue(result.step, holdCount);
        if (result.alertAsked)
            raiseAlert();
        return result;
    }

    // One poll tick: the sample, if the tick has one, through the detector
    // and the alert decision, then the hold count's step (with the hold
    // window of the settings). A tick without a sample changes no detector
    // state; it only advances the hold count.
    template <typename RaiseAlert>
    TickResult tick(std::optional<std::uint32_t> sample, const DetectionSettings &settings, std::int32_t &holdCount,
                    RaiseAlert &&raiseAlert)
    {
        TickResult result;
        if (sample)
            result = detectAndAlert(*sample, settings, holdCount, raiseAlert);
        else
            result.step.output = NoSample;
        holdCount = advanceHoldCount(holdCount, settings.holdWindow);
        return result;
    }

    // All counters 0, then the head start of value 511. The baseline and
    // its count stay as they are.
    void resetHistogram();

    std::uint32_t samplePosition = 0;
    KalmanFilter filter;
    std::uint32_t histogram[HistogramSize];
    std::uint32_t baseline = InitialBaseline;
    std::uint32_t baselineCount = 0;
    // Set once the first 20 samples have been processed and never cleared,
    // not by a new device: the program keeps one detector for its whole
    // run.
    bool detectorArmed = false;

private:
    void trackBaseline(std::uint32_t filtered);
    // The gain of the sensitivity, worked out again only when the
    // sensitivity changes.
    float gainFor(std::int32_t sensitivity);

    std::int32_t gainSensitivity = 0;
    float gain;
};
