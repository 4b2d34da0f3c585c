#include "detection.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "detect/tickcode.h"

KalmanFilter::KalmanFilter(double measurementNoise, double processNoise)
    : q(processNoise)
    , r(measurementNoise)
{
}

KESTRIN_TICK_CODE std::uint32_t KalmanFilter::update(std::uint32_t measurement)
{
    const double z = measurement;
    const double k = p / (r + p);
    x = (z - x) * k + x;
    p = (1 - k) * p;
    p = dt * q + p;
    dt = 1.0;
    // Every estimate is a blend of the start value and measurements, all
    // within 0..2^32-1, so the truncation is always defined.
    return static_cast<std::uint32_t>(x);
}

float sensitivityGain(std::int32_t sensitivity)
{
    const double s = static_cast<std::uint32_t>(sensitivity);
    const double gain = 0.0947 * std::pow(2.718, 0.0465 * s);
    // A gain beyond single precision's range has no float to round to
    // (converting it would be undefined): it is infinite, as it is where
    // the double itself overflows.
    if (gain > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(gain);
}

KESTRIN_TICK_CODE std::uint32_t stretchedOutput(std::uint32_t filtered, std::uint32_t baseline, float gain)
{
    // volatile keeps each intermediate in single precision whatever the
    // compiler's floating-point contraction or excess precision.
    volatile float distance = static_cast<float>(static_cast<std::int32_t>(filtered - baseline));
    volatile float stretched = distance * gain;
    volatile float y = stretched + static_cast<float>(baseline);
    const float value = y;

    std::int32_t truncated;
    if (std::isnan(value))
        truncated = static_cast<std::int32_t>(baseline);
    else if (value >= 2147483648.0f)
        truncated = std::numeric_limits<std::int32_t>::max();
    else if (value <= -2147483648.0f)
        truncated = std::numeric_limits<std::int32_t>::min();
    else
        truncated = static_cast<std::int32_t>(value);
    return static_cast<std::uint32_t>(truncated);
}

KESTRIN_TICK_CODE std::uint32_t motionThreshold(std::uint32_t baseline, std::int32_t trigLevel)
{
    const std::uint32_t level = trigLevel < 1 ? 1u : static_cast<std::uint32_t>(trigLevel);
    return ((1024u - baseline) * level) / 100u;
}

KESTRIN_TICK_CODE std::uint64_t outputDistance(std::uint32_t output, std::uint32_t baseline)
{
    // Widened so that the one difference without a positive counterpart
    // (-2^31) has a defined magnitude: 2^31.
    const std::int64_t difference = static_cast<std::int32_t>(output - baseline);
    return static_cast<std::uint64_t>(std::llabs(difference));
}

KESTRIN_TICK_CODE bool isMotion(std::uint32_t output, std::uint32_t baseline, std::uint32_t threshold)
{
    return outputDistance(output, baseline) >= threshold;
}

KESTRIN_TICK_CODE std::int32_t advanceHoldCount(std::int32_t holdCount, std::int32_t holdWindowSeconds)
{
    if (holdCount > 0) {
        // A count that has run for 2^31 ticks (a hold window of months)
        // stays where it is.
        if (holdCount < std::numeric_limits<std::int32_t>::max())
            ++holdCount;
    } else {
        holdCount = 0;
    }
    const std::int64_t window = holdWindowSeconds < 1 ? 1 : holdWindowSeconds;
    if (static_cast<std::int64_t>(holdCount) * 10 > window * 1000)
        holdCount = 0;
    return holdCount;
}

MotionDetector::MotionDetector()
    : filter(4.0, 0.01)
    , gain(sensitivityGain(gainSensitivity))
{
    resetHistogram();
}

KESTRIN_TICK_CODE float MotionDetector::gainFor(std::int32_t sensitivity)
{
    if (sensitivity != gainSensitivity) {
        gain = sensitivityGain(sensitivity);
        gainSensitivity = sensitivity;
    }
    return gain;
}

void MotionDetector::resetHistogram()
{
    for (std::uint32_t &counter : histogram)
        counter = 0;
    histogram[InitialBaseline] = InitialBaselineCount;
}

KESTRIN_TICK_CODE void MotionDetector::trackBaseline(std::uint32_t filtered)
{
    if (filtered < QuietBandLow || filtered > QuietBandHigh)
        return;
    const std::uint32_t count = ++histogram[filtered];
    if (count == 0) {
        resetHistogram();
    } else if (count > baselineCount) {
        baseline = filtered;
        baselineCount = count;
    }
}

KESTRIN_TICK_CODE DetectionStep MotionDetector::detect(std::uint32_t raw, std::int32_t sensitivity, std::int32_t trigLevel)
{
    DetectionStep step;
    step.filtered = filter.update(raw);
    trackBaseline(step.filtered);
    step.output = stretchedOutput(step.filtered, baseline, gainFor(sensitivity));
    if (detectorArmed)
        step.motion = isMotion(step.output, baseline, motionThreshold(baseline, trigLevel));
    if (samplePosition >= WarmUpSamples - 1)
        detectorArmed = true;
    samplePosition = (samplePosition + 1) % SamplePositionCycle;
    return step;
}
