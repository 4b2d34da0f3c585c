// Tick soak: a day of 10 ms poll ticks (8.64 million) through
// DataProcessor::pollDevice on the in-process fake hidapi, with read
// errors, empty slots, short reports and gaps of up to five seconds
// injected at random into a quiet signal with bursts of motion.
//
// Checked on every tick without a sample: the readouts get 9999 and the
// detector raises no alert (the hold count only advances). Printed: ticks
// by kind, alerts, the time per tick (mean, the slowest), resident memory.
//   soak_ticks [TICKS]         default 8640000

#include <QCheckBox>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdint>
#include <random>

#include "app/sensorlink.h"
#include "alerts/alertoutputs.h"
#include "app/mainwindow.h"
#include "detect/dataprocessor.h"
#include "panel/settingskeeper.h"
#include "panel/testwindow.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "sensor/sensordevice.h"
#include "soakcommon.h"
#include "support/fakehidapi.h"
#include "support/windowinside.h"

int main(int argc, char *argv[])
{
    const long total = argc > 1 ? std::atol(argv[1]) : 8640000;
    soak::Desk desk(argc, argv);
    alertOutputs.playSound = [](QSound *) {};

    auto *window = new MainWindow;
    SettingsKeeper &settings = *inside(window).settingsKeeper;
    settings.alertEnabled = true;
    settings.kestrinSensitivity = 51;
    settings.kestrinTrigLevel = 50;
    settings.alertHoldWindow = 1;
    // Alerts count through the hold count; no popup, chime or key switch.
    inside(window).ui->PopupBox->setChecked(false);
    inside(window).ui->SoundBox->setChecked(false);
    inside(window).ui->WindowSwitchBox->setChecked(false);

    auto *device = new SensorDevice;
    auto *processor = makeProcessor(device, window);

    std::mt19937 random(8640000);
    long samples = 0, errors = 0, empty = 0, shortReports = 0, gapTicks = 0, gaps = 0;
    long alerts = 0, alertsOnNoSample = 0, noSampleReadouts = 0;
    long gapLeft = 0;
    int level = 511;
    long burstLeft = 0;
    std::int64_t slowestNs = 0, totalNs = 0;
    long overOneMs = 0;
    const long rssStart = soak::residentKb();
    long rssWarm = 0;
    QElapsedTimer clock;

    for (long tick = 0; tick < total; ++tick) {
        const unsigned roll = random() % 1000;
        bool sample = false;
        if (gapLeft > 0) {
            --gapLeft;
            ++gapTicks;
            fakehid::queueNothing();
        } else if (random() % 20000 == 0) {
            // The sensor stops answering for up to five seconds.
            gapLeft = 50 + random() % 450;
            ++gaps;
            fakehid::queueNothing();
            ++gapTicks;
        } else if (roll < 20) {
            fakehid::queueError();
            ++errors;
        } else if (roll < 50) {
            fakehid::queueNothing();
            ++empty;
        } else if (roll < 60) {
            std::vector<unsigned char> bytes(random() % 4);
            for (unsigned char &b : bytes)
                b = static_cast<unsigned char>(random());
            fakehid::queueReport(bytes);
            ++shortReports;
        } else {
            // Quiet noise around mid-scale; now and then someone walks by.
            if (burstLeft == 0 && random() % 3000 == 0)
                burstLeft = 100 + random() % 200;
            const int target = burstLeft > 0 ? 900 : 511;
            if (burstLeft > 0)
                --burstLeft;
            level += (target - level) / 8 + int(random() % 7) - 3;
            fakehid::queueSample(unsigned(std::clamp(level, 0, 1023)));
            ++samples;
            sample = true;
        }

        const std::int32_t holdBefore = inside(window).alertHoldCount;
        clock.start();
        processor->pollDevice();
        const std::int64_t ns = clock.nsecsElapsed();
        totalNs += ns;
        slowestNs = std::max(slowestNs, ns);
        overOneMs += ns > 1000000;

        const std::int32_t advanced = advanceHoldCount(holdBefore, settings.alertHoldWindow);
        const bool alerted = inside(window).alertHoldCount != advanced;
        alerts += alerted;
        if (!sample) {
            alertsOnNoSample += alerted;
            noSampleReadouts += processor->lastSample == NoSample;
        }
        if ((tick & 1023) == 0)
            fakehid::clearCalls();
        if (tick == std::min<long>(total - 1, 100000))
            rssWarm = soak::residentKb();
    }
    const long rssEnd = soak::residentKb();
    const long noSample = total - samples;
    soak::check(alertsOnNoSample == 0, "no alert on a tick without a sample");
    soak::check(noSampleReadouts == noSample, "every tick without a sample shows 9999");
    soak::check(alerts > 0, "the motion bursts raised alerts");

    std::printf("tick soak: %ld ticks (%.2f days at 10 ms)\n", total, total / 8640000.0);
    std::printf("  samples %ld; without a sample %ld: read errors %ld, empty %ld, short reports %ld, "
                "gap ticks %ld in %ld gaps\n",
                samples, noSample, errors, empty, shortReports, gapTicks, gaps);
    std::printf("  alerts %ld, alerts on a tick without a sample %ld, 9999 shown on %ld of %ld such ticks\n",
                alerts, alertsOnNoSample, noSampleReadouts, noSample);
    std::printf("  time per tick: mean %.2f us, slowest %.3f ms, %ld ticks over 1 ms\n",
                double(totalNs) / double(std::max(total, 1L)) / 1000.0, double(slowestNs) / 1e6, overOneMs);
    std::printf("  VmRSS: %ld KiB at the start, %ld KiB after 100000 ticks (the plot filled), %ld KiB at the end "
                "(%+ld KiB since)\n", rssStart, rssWarm, rssEnd, rssEnd - rssWarm);

    delete processor;
    delete device;
    delete window;
    return soak::finish("soak_ticks");
}
