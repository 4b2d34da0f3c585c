#pragma once

#include <QString>

#include <cstddef>
#include <cwchar>
#include <string>

struct hid_device_;

// One attempt to reach the Kestrin sensor over hidapi: enumerate, open with
// the start-up exchange, read samples without blocking, close.
class SensorDevice
{
public:
    // Results of readUSB.
    enum ReadResult {
        ReadSample = 0,       // a report was read and the value holds its sample
        ReadNothing = 1,      // no report was waiting
        ReadError = 2,        // read error, or the device is not open
        ReadShortReport = 3   // a report arrived but was too short to carry a sample
    };

    static constexpr unsigned short VendorId = 0x2047;
    static constexpr unsigned short ProductId = 0x0301;

    SensorDevice();

    int initUSB();
    int openUSB();
    int readUSB(unsigned int &value);
    int closeUSB();

    // After a removal notification with no report waiting: true while the
    // sensor that was opened is still enumerated at its path (any Kestrin
    // when the path could not be told).
    bool stillEnumerated() const;

    // True when a Kestrin is enumerated; one quiet enumeration.
    static bool sensorListed();

    // What the open read from the sensor, for showing the user which
    // sensor is guarding (empty where a query failed).
    QString manufacturerName;
    QString productName;
    QString serialNumber;
    // Path of the Kestrin that hid_open takes, the first one enumerated.
    std::string sensorPath;

    int lastResult = 0;
    unsigned char reportBuffer[256] = {};
    wchar_t stringBuffer[255] = {};
    hid_device_ *handle = nullptr;

private:
    QString queryString(int (*query)(hid_device_ *, wchar_t *, std::size_t), const char *failure, const char *label);
    void sendOutputReport(unsigned char command, const char *failure);
    void explainOpenFailure();
};
