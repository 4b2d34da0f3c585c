#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include "sensor/guardwatch.h"

class DataProcessor;
class MainWindow;
class QTimer;
class SensorDevice;

// Keeps the sensor link alive: polls it every 10 ms and follows USB
// arrivals and removals. Never shown; the widget base only carries the
// slots.
class KestrinManager : public QWidget
{
    Q_OBJECT

public:
    explicit KestrinManager(MainWindow *window);

    static constexpr int PollIntervalMs = 10;
    static constexpr unsigned ArrivalSettleMs = 3000;

    LinkState linkState() const;
    // "Manufacturer, Product, serial Serial" of the open sensor; empty
    // while none is open.
    QString sensorDescription() const;

private slots:
    void pollUSB();
    void CheckAttachDev();
    void CheckDetachDev();

public:
    MainWindow *mainWindow = nullptr;
    SensorDevice *device = nullptr;       // owned; null while none is held
    DataProcessor *processor = nullptr;   // owned, lives as long as the manager
    QTimer *pollTimer = nullptr;
    GuardWatch *guard = nullptr;          // a Qt child of the manager

private:
    void releaseDevice();
    QElapsedTimer clock;
};
