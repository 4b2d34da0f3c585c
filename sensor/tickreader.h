#pragma once

class SensorDevice;

// What the poll clock drives: the reader of the held sensor, asked once a
// tick and told which device to read.
class TickReader
{
public:
    virtual ~TickReader() = default;

    // One tick's read and what the reader makes of it; true when the tick
    // read a sample.
    virtual bool pollDevice() = 0;
    // The device read from now on; null while none is held.
    virtual void setDevice(SensorDevice *device) = 0;
};
