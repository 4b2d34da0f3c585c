#pragma once

// An in-process stand-in for hidapi, linked into every unit test in place
// of the real library. The test scripts what the "device" does and reads
// back every call the program made.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace fakehid {

struct Call
{
    std::string function;              // "hid_open", "hid_read", "hid_write", ...
    std::vector<unsigned char> data;   // bytes handed to the device (writes, feature reports)
    std::size_t length = 0;            // the length argument
    int result = 0;                    // what the fake answered
};

// What one hid_read answers.
struct ReadStep
{
    enum Kind { Report, Nothing, Error } kind = Nothing;
    std::vector<unsigned char> bytes;  // for Report
};

struct Device
{
    bool present = true;               // enumerated and openable
    bool openable = true;              // enumerated, but hid_open fails (permission)
    std::wstring manufacturer = L"Talvo";
    std::wstring product = L"Kestrin";
    std::wstring serial = L"0001";
    std::wstring indexed1 = L"Kestrin";
    std::string path = "/dev/hidraw0";
    unsigned short release = 0x0100;
    int interfaceNumber = 0;
    bool failStrings = false;          // every string query answers -1
    bool failFeatureSend = false;
    bool failFeatureGet = false;
    bool failWrite = false;
    std::vector<unsigned char> featureReply = {0x02, 0x01, 0x02, 0x03};
    std::wstring errorText = L"device failure";   // what hid_error answers
};

// Back to one present, well-behaved device with no reads queued and no
// calls recorded.
void reset();
Device &device();

// Reads are answered from this queue in order; an empty queue answers
// "nothing waiting" (0).
void queueRead(const ReadStep &step);
void queueReport(const std::vector<unsigned char> &bytes);
void queueNothing();
void queueError();
// A 64-byte report with the sample little-endian in bytes 2 and 3.
void queueSample(unsigned sample);

const std::vector<Call> &calls();
std::vector<Call> callsTo(const std::string &function);
void clearCalls();

// Handles opened and not yet closed; hid_init minus hid_exit.
int openHandles();
int initialisations();

// The last mode set with hid_set_nonblocking on any handle (0 until then).
int nonblocking();

} // namespace fakehid
