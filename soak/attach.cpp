// Attach and detach soak: thousands of USB arrivals and removals through
// the KestrinManager on the in-process fake hidapi, in every order the
// desktop can produce them (the sensor plugged in, another device plugged
// in while the sensor is missing, a second arrival while a device is held,
// a removal while a report is waiting, a removal while detached), with
// poll ticks in between.
//
// Checked after every cycle: opens and closes balance (no handle open once
// detached), at most one handle open at any time. Printed: cycles, events,
// opens and closes, resident memory over the run. Run in the sanitizer
// build it also proves that no SensorDevice outlives its cycle.
//   soak_attach [CYCLES]       default 10000

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <random>

#include "app/sensorlink.h"
#include "app/mainwindow.h"
#include "detect/dataprocessor.h"
#include "panel/testwindow.h"
#include "platform/fake/fakeplatform.h"
#include "sensor/kestrinmanager.h"
#include "sensor/sensordevice.h"
#include "soakcommon.h"
#include "support/fakehidapi.h"

namespace {

struct Tally
{
    long arrivals = 0;
    long removals = 0;
    long opens = 0;
    long closes = 0;
    long failedOpens = 0;
    int mostHandles = 0;
};

void tallyCalls(Tally &tally)
{
    for (const fakehid::Call &call : fakehid::calls()) {
        if (call.function == "hid_open")
            (call.result == 0 ? tally.opens : tally.failedOpens) += 1;
        else if (call.function == "hid_close")
            ++tally.closes;
    }
    fakehid::clearCalls();
}

} // namespace

int main(int argc, char *argv[])
{
    const long cycles = argc > 1 ? std::atol(argv[1]) : 10000;
    soak::Desk desk(argc, argv);

    auto *window = new MainWindow;
    const SensorLink link = makeSensorLink(window);
    KestrinManager *manager = link.manager;
    manager->pollTimer->stop();  // the soak drives the ticks itself
    auto poll = [&] { QMetaObject::invokeMethod(manager, "pollUSB", Qt::DirectConnection); };

    Tally tally;
    std::mt19937 random(20261218);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto arrive = [&] {
        ++tally.arrivals;
        emit window->setDeviceDetectFlag();
        // The settle ends at once: the soak counts opens, not seconds.
        manager->settleTimer->stop();
        QMetaObject::invokeMethod(manager->settleTimer, "timeout");
        tally.mostHandles = std::max(tally.mostHandles, fakehid::openHandles());
    };
    auto remove = [&] {
        ++tally.removals;
        emit window->setDeviceRemovalFlag();
    };

    // The start-up device, then detached: the state every cycle starts from.
    fakehid::device().present = false;
    remove();
    tallyCalls(tally);
    soak::check(manager->device == nullptr && fakehid::openHandles() == 0, "detached before the first cycle");

    long rssStart = 0;
    long rssMost = 0;
    for (long cycle = 0; cycle < cycles; ++cycle) {
        // Now and then the arrival is another device while the sensor is away.
        const bool sensorThere = !chance(15);
        fakehid::device().present = sensorThere;
        arrive();
        soak::check(manager->device != nullptr, "an arrival holds a device");
        soak::check(fakehid::openHandles() == (sensorThere ? 1 : 0), "an arrival opens the sensor only if there");
        if (chance(20)) {
            // A second arrival replaces the held device.
            arrive();
            soak::check(fakehid::openHandles() == (sensorThere ? 1 : 0), "a second arrival keeps one handle");
        }
        const int ticks = int(random() % 8);
        for (int t = 0; t < ticks; ++t) {
            // Reports only from a sensor that is there: an unopened device
            // reads nothing, so they would wait for the next cycle.
            if (sensorThere && chance(50))
                fakehid::queueSample(500 + random() % 24);
            poll();
        }
        if (sensorThere && chance(25)) {
            // Another device goes while a report waits: the sensor stays.
            fakehid::queueSample(511);
            remove();
            soak::check(manager->device != nullptr && fakehid::openHandles() == 1,
                        "a removal with a report waiting keeps the sensor");
        }
        // The sensor itself goes: no longer listed, so the removal detaches.
        fakehid::device().present = false;
        remove();
        soak::check(manager->device == nullptr, "a removal of the sensor detaches");
        if (chance(10))
            remove();  // and once more while detached
        poll();
        soak::check(fakehid::openHandles() == 0, "no handle open once detached");
        tallyCalls(tally);
        soak::check(desk.platform.waits.empty(), "nothing blocks the event loop");

        if (cycle == std::min<long>(cycles - 1, 500))
            rssStart = soak::residentKb();
        if ((cycle & 255) == 0)
            rssMost = std::max(rssMost, soak::residentKb());
    }
    const long rssEnd = soak::residentKb();
    soak::check(tally.opens == tally.closes, "opens and closes balance");

    std::printf("attach/detach soak: %ld cycles, %ld arrivals, %ld removals\n", cycles, tally.arrivals,
                tally.removals);
    std::printf("  hid_open: %ld opened, %ld failed; hid_close: %ld; handles open at the end: %d (most at once: %d)\n",
                tally.opens, tally.failedOpens, tally.closes, fakehid::openHandles(), tally.mostHandles);
    std::printf("  \"Kestrin Detached\": %ld, \"KM: USB open error\": %ld\n",
                soak::lineCounts.value(QStringLiteral("Kestrin Detached")),
                soak::lineCounts.value(QStringLiteral("KM: USB open error")));
    std::printf("  VmRSS: %ld KiB after warm-up, %ld KiB at most, %ld KiB at the end (%+ld KiB)\n", rssStart,
                std::max(rssMost, rssEnd), rssEnd, rssEnd - rssStart);

    // Tear down what the program keeps for the whole run, so the leak check
    // of the sanitizer build sees only what the cycles left behind.
    DataProcessor *processor = link.processor;
    SensorDevice *device = manager->device;
    delete manager;
    delete processor;
    delete device;
    delete window;
    return soak::finish("soak_attach");
}
