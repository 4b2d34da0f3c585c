#pragma once

class DataProcessor;
class KestrinManager;
class MainWindow;
class SensorDevice;

// The sensor link of the window, made and connected: the manager keeps
// the device and the processor for its life.
struct SensorLink
{
    KestrinManager *manager = nullptr;
    DataProcessor *processor = nullptr;
};

// Makes the device, the processor and the manager, and connects them to
// the window: its device messages to the manager, the processor's ticks to
// the readouts and the alert dispatch, the guard's state to the tray. In
// the program the link lives until the process ends.
SensorLink makeSensorLink(MainWindow *window);

// A processor of the device (which it opens) for the window: the window's
// settings and alert hold count, its ticks connected to the window's
// readouts and alert dispatch.
DataProcessor *makeProcessor(SensorDevice *device, MainWindow *window);
