#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

#include "sensor/guardwatch.h"

class QTimer;
class SensorDevice;
class TickReader;

// Keeps the sensor link alive: drives the reader of the held sensor every
// 10 ms and follows USB arrivals and removals, which reach it by its
// slots. Never shown; the widget base only carries the slots.
class KestrinManager : public QWidget
{
    Q_OBJECT

public:
    // Takes the device (opened by the reader's making) and the reader, and
    // keeps both for its life; alertsOn tells the guard whether the master
    // switch is on.
    KestrinManager(SensorDevice *device, TickReader *processor, std::function<bool()> alertsOn);

    static constexpr int PollIntervalMs = 10;
    // An arrived sensor is opened once this long has passed without another
    // arrival, and at the latest this long after the first of a burst (so
    // arrivals that never stop, of any device where every arrival counts,
    // do not keep the sensor closed for good).
    static constexpr int ArrivalSettleMs = 3000;
    static constexpr int LongestSettleMs = 60000;
    // While no sensor guards, how often the sensor is looked for without
    // waiting for a device event, and the longest pause between attempts
    // to open one that is listed but will not open or report.
    static constexpr int LookIntervalMs = 2000;
    static constexpr int LongestOpenPauseMs = 32000;

    LinkState linkState() const;
    // "Manufacturer, Product, serial Serial" of the open sensor; empty
    // while none is open.
    QString sensorDescription() const;

private slots:
    void pollUSB();
    void CheckAttachDev();
    void CheckDetachDev();

public:
    SensorDevice *device = nullptr;       // owned; null while none is held
    TickReader *processor = nullptr;      // owned, lives as long as the manager
    QTimer *pollTimer = nullptr;
    GuardWatch *guard = nullptr;          // a Qt child of the manager
    // Single shot, started again by every arrival: the settle before the
    // arrived sensor is opened. A Qt child of the manager.
    QTimer *settleTimer = nullptr;
    // Runs while no sensor guards: looks for the sensor by itself.
    QTimer *lookTimer = nullptr;

private:
    void releaseDevice();
    // Replaces the held device (if any) by a fresh one and opens it.
    void openFreshDevice();
    void settled();
    void lookForSensor();
    void followGuardState(GuardState state);

    std::function<bool()> alertsOn;
    QElapsedTimer clock;
    qint64 burstStartMs = 0;        // the first arrival of the settling burst
    qint64 nextOpenAllowedMs = 0;   // a look opens the sensor no sooner
    int openPauseMs = 0;            // grows while looks open to no avail
    bool listedAtLastLook = false;
};
