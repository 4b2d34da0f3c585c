// The detector inside the running system: a DataProcessor on the fake
// hidapi and a main window (offscreen), fed with any mix of raw samples of
// the whole 32-bit range, sensor reports, short reports, empty slots and
// read errors, while the settings record changes to any values (the 32-bit
// extremes included) and the alert hold count starts anywhere.
//
// Checked on every step: the baseline stays in the quiet band and the
// sample position in its cycle; a tick without a sample changes no
// detector state, shows 9999 and raises no alert (the hold count only
// advances); no alert during the warm-up; an alert only while the hold
// count was 0.

#include <QCheckBox>
#include <QCoreApplication>

#include <cstring>

#include "app/sensorlink.h"
#include "alerts/alertoutputs.h"
#include "alerts/qpopupwidget.h"
#include "app/mainwindow.h"
#include "detect/dataprocessor.h"
#include "fakehidapi.h"
#include "fuzzsupport.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"
#include "platform/fake/fakeplatform.h"
#include "sensor/sensordevice.h"

namespace {

FakePlatform *platform = nullptr;
MainWindow *window = nullptr;

void checkDetectorState(const DataProcessor &p)
{
    FUZZ_CHECK(p.baseline >= QuietBandLow && p.baseline <= QuietBandHigh);
    FUZZ_CHECK(p.samplePosition < SamplePositionCycle);
}

bool sameFilter(const KalmanFilter &a, const KalmanFilter &b)
{
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.p, &b.p, sizeof a.p) == 0
           && a.dt == b.dt;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceDebugLog();
    startFuzzApplication();
    platform = new FakePlatform;
    window = new MainWindow;
    // The chime and the tray message are the desktop's; they stay silent.
    alertOutputs.playSound = [](QSound *) {};
    alertOutputs.trayShowsMessages = [] { return true; };
    alertOutputs.popupOverFullScreen = [] { return false; };
    alertOutputs.showTrayMessage = [](QSystemTrayIcon *, const QString &, const QString &, int) {};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    fakehid::reset();
    SettingsKeeper &s = *window->settingsKeeper;
    s.kestrinSensitivity = in.edgy32();
    s.kestrinTrigLevel = in.edgy32();
    s.alertHoldWindow = in.edgy32();
    s.popupDisplayTime = in.edgy32();
    const std::uint8_t switches = in.u8();
    s.alertEnabled = switches & 1;
    window->ui->PopupBox->setChecked(switches & 2);
    window->ui->SoundBox->setChecked(switches & 4);
    window->ui->WindowSwitchBox->setChecked(switches & 8);
    platform->fullScreen = switches & 16;
    window->alertHoldCount = in.edgy32();

    SensorDevice sensor;
    {
        const std::unique_ptr<DataProcessor> owned(makeProcessor(&sensor, window));
        DataProcessor &processor = *owned;
        long processed = 0;
        for (int steps = 0; !in.empty() && steps < 2048; ++steps) {
            checkDetectorState(processor);
            const std::uint8_t op = in.u8();
            const std::int32_t holdBefore = window->alertHoldCount;
            switch (op % 7) {
            case 0: {
                // A raw value of any size, straight into the detector.
                const bool armed = processor.detectorArmed;
                processor.processSample(in.u32());
                ++processed;
                const std::int32_t hold = window->alertHoldCount;
                if (!armed)
                    FUZZ_CHECK(hold == holdBefore);
                else
                    FUZZ_CHECK(hold == holdBefore || (holdBefore == 0 && hold == 1 && s.alertEnabled));
                break;
            }
            case 1:
            case 2:
            case 3:
            case 4: {
                // One poll tick with what the sensor delivers in this slot.
                const int slot = op % 7;
                std::size_t reportLength = 0;
                if (slot == 1) {
                    fakehid::queueSample(in.u16());
                    reportLength = 64;
                } else if (slot == 2) {
                    const std::vector<std::uint8_t> bytes = in.bytes(in.u8() % 6);
                    fakehid::queueReport(std::vector<unsigned char>(bytes.begin(), bytes.end()));
                    reportLength = bytes.size();
                } else if (slot == 3) {
                    fakehid::queueNothing();
                } else {
                    fakehid::queueError();
                }
                const bool sample = reportLength >= 4;
                const bool armed = processor.detectorArmed;
                const KalmanFilter filter = processor.filter;
                const std::uint32_t baseline = processor.baseline;
                const std::uint32_t position = processor.samplePosition;
                processor.pollDevice();
                const std::int32_t advanced = advanceHoldCount(holdBefore, s.alertHoldWindow);
                const std::int32_t hold = window->alertHoldCount;
                if (!sample) {
                    FUZZ_CHECK(processor.lastSample == NoSample);
                    FUZZ_CHECK(hold == advanced);
                    FUZZ_CHECK(sameFilter(filter, processor.filter));
                    FUZZ_CHECK(baseline == processor.baseline && position == processor.samplePosition);
                } else {
                    ++processed;
                    const bool alerted = hold != advanced;
                    if (alerted) {
                        FUZZ_CHECK(armed && holdBefore == 0 && s.alertEnabled);
                        FUZZ_CHECK(hold == advanceHoldCount(1, s.alertHoldWindow));
                    }
                }
                FUZZ_CHECK(hold >= 0);
                break;
            }
            case 5: {
                // The panel writes one field of the record.
                const std::int32_t value = in.edgy32();
                switch (in.u8() % 4) {
                case 0: s.kestrinSensitivity = value; break;
                case 1: s.kestrinTrigLevel = value; break;
                case 2: s.alertHoldWindow = value; break;
                default: s.alertEnabled = value & 1; break;
                }
                break;
            }
            default:
                window->alertHoldCount = in.edgy32();
                break;
            }
            if (processed <= WarmUpSamples)
                FUZZ_CHECK(!processor.detectorArmed || processed == WarmUpSamples);
        }
        checkDetectorState(processor);
    }
    FUZZ_CHECK(fakehid::openHandles() == 0);

    window->popup->hide();
    window->popupTimer.stop();
    platform->keyEvents.clear();
    // What the event loop would have delivered meanwhile (a popup shown and
    // hidden posts events); left queued, they would pile up run after run.
    QCoreApplication::processEvents();
    return 0;
}
