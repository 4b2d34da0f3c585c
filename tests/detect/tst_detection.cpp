#include <QtTest>

#include <cmath>
#include <cstdint>
#include <limits>

#include "detect/detection.h"

namespace {

// A stretch of equal raw samples.
struct Run
{
    int count;
    std::uint32_t raw;
};
using Runs = QVector<Run>;

// What the detector must show right after a given sample (1-based); -1
// leaves a value unchecked.
struct Expect
{
    int sample;
    // These are 64 bits wide so that any 32-bit unsigned reading fits and -1 is still free to mean
    // unchecked.
    qint64 filtered;
    qint64 output;
    qint64 baseline;
    qint64 baselineCount;
};
using Expects = QVector<Expect>;

// Conversion to unsigned is modulo 2^32, so -587 becomes 4294966709. Expected negative outputs are
// written this way because the detector hands its output back unsigned.
constexpr std::uint32_t pattern(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

} // namespace

// QFETCH and addColumn need these types known to the meta-type system, and the macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Runs)
Q_DECLARE_METATYPE(Expects)

class DetectionTest : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void gainBySensitivity_data();
    void gainBySensitivity();
    void gainFollowsTheSensitivity();
    void output_data();
    void output();
    void threshold_data();
    void threshold();
    void motionTest_data();
    void motionTest();
    void holdCount_data();
    void holdCount();
    void alertGate_data();
    void alertGate();

    void filterSettlesToSteadyGain();
    void histogramOverflowStartsOver();
    void eachDetectorArmsByItself();
    void sampleCycleWrapsAt600();
};

// Whole sample sequences from start-up, through the one code path the
// application uses.
void DetectionTest::sequences_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<int>("trigLevel");
    QTest::addColumn<Expects>("expects");
    QTest::addColumn<int>("firstMotion");  // 1-based sample, 0 for none

    // The value 511 begins with a head start of 20 in the histogram, so the first sample makes it
    // 21 and the 300th makes it 320.
    QTest::newRow("constant 511 stays put")
        << Runs{{300, 511}} << 25 << 50
        << Expects{{1, 511, 511, 511, 21}, {20, 511, 511, 511, 40}, {300, 511, 511, 511, 320}} << 0;
    // The first filter step has a gain of 0.2: 511 + 0.2 * 89 = 528.8, read as 528. The fraction
    // is kept inside the filter; the next gain is 0.8 / 4.8, which gives 540.67 and so 540. As no
    // value falls in the quiet band, the baseline count remains 0.
    QTest::newRow("constant 600: above the quiet band")
        << Runs{{3, 600}} << 25 << 50
        << Expects{{1, 528, 516, 511, 0}, {2, 540, 519, 511, 0}, {3, 549, 522, 511, 0}} << 0;
    // 511 - 0.2 * 6 = 509.8, read as 509. A count of 1 is enough because the record to beat starts
    // at 0; the head start of 511 matters only once 511 itself is seen.
    QTest::newRow("constant 505: first quiet value takes over with count 1")
        << Runs{{1, 505}} << 25 << 50
        << Expects{{1, 509, -1, 509, 1}} << 0;
    // 508 also reaches a count of 1, but a value must exceed the record to replace the baseline.
    QTest::newRow("equal count keeps the baseline")
        << Runs{{1, 505}, {1, 500}} << 25 << 50
        << Expects{{1, 509, -1, 509, 1}, {2, 508, -1, 509, 1}} << 0;
    QTest::newRow("constant 400: below the quiet band")
        << Runs{{100, 400}} << 25 << 50
        << Expects{{1, 488, -1, 511, 0}, {100, -1, -1, 511, 0}} << 0;
    // The next four rows pin both ends of the band, 500 to 523 inclusive. Each raw value is picked
    // for what the first filter step makes of it: 575 gives 523.8 and 580 gives 524.8.
    QTest::newRow("523 is the top of the band")
        << Runs{{1, 575}} << 25 << 50 << Expects{{1, 523, -1, 523, 1}} << 0;
    QTest::newRow("524 is outside")
        << Runs{{1, 580}} << 25 << 50 << Expects{{1, 524, -1, 511, 0}} << 0;
    QTest::newRow("500 is the bottom of the band")
        << Runs{{1, 460}} << 25 << 50 << Expects{{1, 500, -1, 500, 1}} << 0;
    QTest::newRow("499 is outside")
        << Runs{{1, 455}} << 25 << 50 << Expects{{1, 499, -1, 511, 0}} << 0;
    // The threshold here is 256, so the output has to reach 767. A filtered value of 764 lies 253
    // above the baseline, and 253 * 1.0143 = 256.6 just gets there, at sample 25 + 41 = 66.
    QTest::newRow("step to 800 at sensitivity 51 fires on its 41st sample")
        << Runs{{25, 511}, {60, 800}} << 51 << 50
        << Expects{{65, -1, -1, 511, -1}, {66, 764, 767, 511, -1}} << 66;
    // The input is extreme from the start, yet the first 20 samples may only arm the detector.
    // Sample 21 is the earliest that can report motion.
    QTest::newRow("no motion during the warm-up")
        << Runs{{30, 65535}} << 100 << 1
        << Expects{{20, -1, -1, 511, 0}} << 21;
    // Even fully settled, 288 * 0.3028 is about 87, far short of the threshold of 256.
    QTest::newRow("defaults: a step to 800 is not enough")
        << Runs{{25, 511}, {500, 800}} << 25 << 50
        << Expects{{525, 799, 598, 511, -1}} << 0;
}

void DetectionTest::sequences()
{
    QFETCH(Runs, runs);
    QFETCH(int, sensitivity);
    QFETCH(int, trigLevel);
    QFETCH(Expects, expects);
    QFETCH(int, firstMotion);

    MotionDetector detector;
    int sample = 0;
    int seenFirstMotion = 0;
    for (const Run &run : runs) {
        for (int i = 0; i < run.count; ++i) {
            const DetectionStep step = detector.detect(run.raw, sensitivity, trigLevel);
            ++sample;
            if (step.motion && seenFirstMotion == 0)
                seenFirstMotion = sample;
            // The whole list is searched for each sample, so expectations may stand in any order.
            // Their sample numbers must lie within the total of the run counts to be reached.
            for (const Expect &e : expects) {
                if (e.sample != sample)
                    continue;
                const QByteArray where = "after sample " + QByteArray::number(sample);
                if (e.filtered >= 0)
                    QVERIFY2(step.filtered == e.filtered, where + ": filtered " + QByteArray::number(step.filtered));
                if (e.output >= 0)
                    QVERIFY2(step.output == e.output, where + ": output " + QByteArray::number(step.output));
                if (e.baseline >= 0)
                    QVERIFY2(detector.baseline == e.baseline, where + ": baseline " + QByteArray::number(detector.baseline));
                if (e.baselineCount >= 0)
                    QVERIFY2(detector.baselineCount == e.baselineCount,
                             where + ": baseline count " + QByteArray::number(detector.baselineCount));
            }
        }
    }
    // Compared only after the last run, so a 0 in the table asserts that no sample of the sequence
    // reported motion.
    QCOMPARE(seenFirstMotion, firstMotion);
}

void DetectionTest::gainBySensitivity_data()
{
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<double>("gain");
    QTest::newRow("1") << 1 << 0.0992;
    QTest::newRow("10") << 10 << 0.1508;
    QTest::newRow("25") << 25 << 0.3028;
    QTest::newRow("50") << 50 << 0.9682;
    QTest::newRow("51") << 51 << 1.0143;
    QTest::newRow("75") << 75 << 3.0960;
    QTest::newRow("100") << 100 << 9.8994;
    QTest::newRow("0") << 0 << 0.0947;
    // From an edited store: past single precision's range, and past
    // double precision's too.
    QTest::newRow("largest finite") << 1906 << 2.9069977e37;
    QTest::newRow("beyond single precision") << 2000 << HUGE_VAL;
    QTest::newRow("beyond double precision") << 16000 << HUGE_VAL;
    // A negative sensitivity does not continue the curve below 0; it gives infinite gain.
    QTest::newRow("negative") << -1 << HUGE_VAL;
}

void DetectionTest::gainBySensitivity()
{
    QFETCH(int, sensitivity);
    QFETCH(double, gain);
    const float actual = sensitivityGain(sensitivity);
    // Infinity needs its own branch, since infinity minus infinity is NaN and would fail the
    // tolerance test. The sign is checked too. Finite gains get half a unit of the fourth decimal,
    // scaled up with the gain once it exceeds 1.
    if (std::isinf(gain))
        QVERIFY2(std::isinf(actual) && actual > 0, QByteArray::number(actual));
    else
        QVERIFY2(std::fabs(actual - gain) < 0.00005 * std::fmax(1.0, gain), QByteArray::number(actual, 'g', 9));
}

// The detector works out the gain again only when the sensitivity
// changes; every sample must still get the gain of its own sensitivity,
// the first one too.
void DetectionTest::gainFollowsTheSensitivity()
{
    MotionDetector detector;
    // Starting with 0 catches a remembered sensitivity that begins at 0 with no gain worked out
    // for it. The repeats exercise the kept gain, and the steps through -1 and 1906 check that an
    // infinite or huge gain does not linger.
    const std::int32_t sensitivities[] = {0, 0, 100, 25, 25, -1, 0, 1906, 25};
    std::uint32_t raw = 300;
    for (const std::int32_t sensitivity : sensitivities) {
        raw += 97;
        const DetectionStep step = detector.detect(raw, sensitivity, 50);
        // The baseline is read after detect has returned, so this also requires the output to use
        // the baseline as updated by the same sample.
        QCOMPARE(step.output, stretchedOutput(step.filtered, detector.baseline, sensitivityGain(sensitivity)));
    }
}

void DetectionTest::output_data()
{
    QTest::addColumn<uint>("filtered");
    QTest::addColumn<uint>("baseline");
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<uint>("output");

    // 846 * 0.3028 + 511 = 767.2, while one less in the next row gives 766.9 and is cut to 766.
    // Together they straddle the default threshold of 256.
    QTest::newRow("defaults: 1357 gives 767") << 1357u << 511u << 25 << 767u;
    QTest::newRow("defaults: 1356 gives 766") << 1356u << 511u << 25 << 766u;
    // The sum is truncated, not the product: 511 - 154.7 = 356.3 gives 356, where cutting the
    // product to -154 first would give 357.
    QTest::newRow("defaults: the lowest output is 356") << 0u << 511u << 25 << 356u;
    QTest::newRow("negative output keeps its low 32 bits") << 400u << 511u << 100 << pattern(-587);
    // -91 * 9.8994 + 511 is about -389.9. Rounding down would give -390.
    QTest::newRow("truncation toward zero below zero") << 420u << 511u << 100 << pattern(-389);
    // Values where double-precision arithmetic would land one lower.
    QTest::newRow("each step in single precision") << 1388u << 511u << 7 << 626u;
    QTest::newRow("gain rounded to single precision") << 1018u << 511u << 65 << 1497u;
    QTest::newRow("gain rounded to single precision, below zero") << 4u << 511u << 65 << pattern(-475);
    // Settings from an edited store: the gain overflows to infinity.
    QTest::newRow("infinite gain above saturates high") << 512u << 511u << -1 << pattern(std::numeric_limits<std::int32_t>::max());
    QTest::newRow("infinite gain below saturates low") << 510u << 511u << -1 << pattern(std::numeric_limits<std::int32_t>::min());
    // Zero distance times infinite gain is NaN, which has no integer value, so this case must
    // yield the baseline itself.
    QTest::newRow("infinite gain at the baseline gives the baseline") << 511u << 511u << -1 << 511u;
    QTest::newRow("finite huge gain saturates") << 600u << 511u << 1800 << pattern(std::numeric_limits<std::int32_t>::max());
    QTest::newRow("gain beyond single precision saturates") << 400u << 511u << 2000 << pattern(std::numeric_limits<std::int32_t>::min());
    QTest::newRow("huge sensitivity is infinite") << 300u << 500u << 100000 << pattern(std::numeric_limits<std::int32_t>::min());
}

void DetectionTest::output()
{
    QFETCH(uint, filtered);
    QFETCH(uint, baseline);
    QFETCH(int, sensitivity);
    QFETCH(uint, output);
    QCOMPARE(stretchedOutput(filtered, baseline, sensitivityGain(sensitivity)), output);
}

void DetectionTest::threshold_data()
{
    QTest::addColumn<uint>("baseline");
    QTest::addColumn<int>("trigLevel");
    QTest::addColumn<uint>("threshold");
    // The figures follow (1024 - baseline) * level / 100 with the fraction dropped: 513 * 50 / 100
    // = 256.5 gives 256. A higher baseline therefore lowers the threshold, and levels above 100
    // are not capped.
    QTest::newRow("50") << 511u << 50 << 256u;
    QTest::newRow("100") << 511u << 100 << 513u;
    QTest::newRow("1") << 511u << 1 << 5u;
    QTest::newRow("baseline 500") << 500u << 50 << 262u;
    QTest::newRow("above the panel's range") << 511u << 500 << 2565u;
    QTest::newRow("0 counts as 1") << 511u << 0 << 5u;
    QTest::newRow("negative counts as 1") << 511u << -30 << 5u;
}

void DetectionTest::threshold()
{
    QFETCH(uint, baseline);
    QFETCH(int, trigLevel);
    QFETCH(uint, threshold);
    QCOMPARE(motionThreshold(baseline, trigLevel), threshold);
}

void DetectionTest::motionTest_data()
{
    QTest::addColumn<uint>("output");
    QTest::addColumn<uint>("baseline");
    QTest::addColumn<uint>("threshold");
    QTest::addColumn<bool>("motion");
    // Reaching the threshold already counts as motion, and distance is taken in both directions
    // from the baseline.
    QTest::newRow("distance equal to the threshold") << 767u << 511u << 256u << true;
    QTest::newRow("one short") << 766u << 511u << 256u << false;
    QTest::newRow("below the baseline") << 255u << 511u << 256u << true;
    QTest::newRow("negative output is far away") << pattern(-587) << 511u << 513u << true;
    QTest::newRow("saturated high") << pattern(std::numeric_limits<std::int32_t>::max()) << 511u << 513u << true;
    QTest::newRow("saturated low") << pattern(std::numeric_limits<std::int32_t>::min()) << 511u << 513u << true;
    // The signed difference is exactly the lowest 32-bit value, whose magnitude does not fit a
    // signed 32-bit integer. It must still count as far away.
    QTest::newRow("difference of -2^31") << pattern(std::numeric_limits<std::int32_t>::min() + 511) << 511u << 513u << true;
    QTest::newRow("at the baseline") << 511u << 511u << 5u << false;
}

void DetectionTest::motionTest()
{
    QFETCH(uint, output);
    QFETCH(uint, baseline);
    QFETCH(uint, threshold);
    QFETCH(bool, motion);
    QCOMPARE(isMotion(output, baseline, threshold), motion);
}

void DetectionTest::holdCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("holdWindow");
    QTest::addColumn<int>("next");
    const int maxCount = std::numeric_limits<std::int32_t>::max();
    // A count of 0 means no alert is held; from 1 up it counts ticks, 100 to the second. A 10 s
    // window thus moves 999 on to 1000, and 1000 back to 0.
    QTest::newRow("idle stays idle") << 0 << 10 << 0;
    QTest::newRow("negative becomes idle") << -7 << 10 << 0;
    QTest::newRow("the alert's own tick") << 1 << 10 << 2;
    QTest::newRow("last held tick") << 999 << 10 << 1000;
    QTest::newRow("hold over") << 1000 << 10 << 0;
    QTest::newRow("window 1 s") << 100 << 1 << 0;
    // Windows of 0 or less are treated as 1 s, so an alert is held for at least 100 ticks.
    QTest::newRow("window 0 s holds for 1 s") << 1 << 0 << 2;
    QTest::newRow("window 0 s ends after 1 s") << 100 << 0 << 0;
    QTest::newRow("negative window holds for 1 s") << 99 << -5 << 100;
    QTest::newRow("window beyond 32-bit milliseconds") << 1 << maxCount << 2;
    // Adding one here would overflow, so the count stays where it is.
    QTest::newRow("count at its limit stays") << maxCount << maxCount << maxCount;
}

void DetectionTest::holdCount()
{
    QFETCH(int, count);
    QFETCH(int, holdWindow);
    QFETCH(int, next);
    QCOMPARE(advanceHoldCount(count, holdWindow), next);
}

// The gate of the alert dispatch, which the replay and the sweep share.
void DetectionTest::alertGate_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<int>("holdBefore");
    QTest::addColumn<bool>("passes");
    QTest::newRow("switch on") << true << false << false << 0 << true;
    QTest::newRow("switch off") << false << false << false << 0 << false;
    QTest::newRow("paused") << true << true << false << 0 << false;
    QTest::newRow("switch off and paused") << false << true << false << 0 << false;
    QTest::newRow("forced past the switch") << false << false << true << 0 << true;
    QTest::newRow("forced past the pause") << true << true << true << 0 << true;
    QTest::newRow("forced while held: the hold starts over") << true << false << true << 400 << true;
    QTest::newRow("held back while held: the count runs on") << false << false << false << 400 << false;
}

void DetectionTest::alertGate()
{
    QFETCH(bool, enabled);
    QFETCH(bool, paused);
    QFETCH(bool, forced);
    QFETCH(int, holdBefore);
    QFETCH(bool, passes);
    AlertSwitches switches;
    switches.enabled = enabled;
    switches.paused = paused;
    std::int32_t holdCount = holdBefore;
    QCOMPARE(passAlertGate(switches, forced, holdCount), passes);
    QCOMPARE(holdCount, passes ? 1 : holdBefore);
    // The hold so started lets the next alert through once the hold window
    // has passed: 100 ticks per second of it, the alert's own included.
    if (passes) {
        int ticks = 0;
        do {
            holdCount = advanceHoldCount(holdCount, 2);
            ++ticks;
        } while (holdCount != 0);
        QCOMPARE(ticks, 200);
    }
}

void DetectionTest::filterSettlesToSteadyGain()
{
    // The 4.0 is the measurement noise r and the 0.01 the process noise. With p starting at 1, the
    // first gain is 1 / (4 + 1) = 0.2, which leaves p at 0.8.
    KalmanFilter filter(4.0, 0.01);
    QCOMPARE(filter.update(600), 528u);
    QCOMPARE(filter.dt, 1.0);
    QCOMPARE(filter.p, 0.8);  // no process noise after the first update
    for (int i = 0; i < 500; ++i)
        filter.update(511);
    // The stored p already includes the noise added for the next update. At rest, 0.2051 * (1 -
    // 0.0488) + 0.01 comes back to 0.2051.
    QVERIFY(std::fabs(filter.p - 0.2051) < 0.0001);
    QVERIFY(std::fabs(filter.p / (filter.r + filter.p) - 0.0488) < 0.0001);
}

void DetectionTest::histogramOverflowStartsOver()
{
    MotionDetector detector;
    // One more 511 will push this counter past its 32-bit limit. The entry for 505 is filled as
    // well, to show that the restart clears the other values too.
    detector.histogram[511] = std::numeric_limits<std::uint32_t>::max();
    detector.baselineCount = std::numeric_limits<std::uint32_t>::max();
    detector.histogram[505] = 9;

    const DetectionStep step = detector.detect(511, 25, 50);
    QCOMPARE(step.filtered, 511u);
    // Back to the head start alone: the sample that caused the overflow is not added on top, or
    // this would be 21.
    QCOMPARE(detector.histogram[511], 20u);
    QCOMPARE(detector.histogram[505], 0u);
    QCOMPARE(detector.baseline, 511u);
    // The restart touches the histogram but leaves the baseline and its record count as they were.
    QCOMPARE(detector.baselineCount, std::numeric_limits<std::uint32_t>::max());
}

// A detector that starts afresh (a replay, a sweep's loading, a test)
// warms up again, whatever another detector has seen.
void DetectionTest::eachDetectorArmsByItself()
{
    MotionDetector first;
    for (int i = 0; i < 20; ++i)
        QVERIFY(!first.detect(511, 25, 50).motion);
    QVERIFY(first.detectorArmed);
    QVERIFY(first.detect(65535, 100, 1).motion);

    MotionDetector second;
    QVERIFY(!second.detectorArmed);
    for (int i = 0; i < 20; ++i)
        QVERIFY(!second.detect(65535, 100, 1).motion);
    QVERIFY(second.detectorArmed);
    QVERIFY(second.detect(65535, 100, 1).motion);
}

void DetectionTest::sampleCycleWrapsAt600()
{
    MotionDetector detector;
    for (int i = 0; i < 599; ++i)
        detector.detect(511, 25, 50);
    QCOMPARE(detector.samplePosition, 599u);
    detector.detect(511, 25, 50);
    QCOMPARE(detector.samplePosition, 0u);
    QVERIFY(detector.detectorArmed);
    QVERIFY(detector.detect(65535, 100, 1).motion);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(DetectionTest)
#include "tst_detection.moc"
