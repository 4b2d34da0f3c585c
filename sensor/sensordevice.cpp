#include "sensordevice.h"

#include <hidapi.h>

SensorDevice::SensorDevice() = default;

int SensorDevice::initUSB()
{
    return 0;
}

int SensorDevice::openUSB()
{
    return 1;
}

int SensorDevice::readUSB(unsigned int &)
{
    return ReadError;
}

int SensorDevice::closeUSB()
{
    hid_exit();
    return 0;
}
