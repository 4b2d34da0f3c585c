#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "simscript.h"

// The exit codes of kestrin-trace.
enum TraceExit { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// The detection settings a replay runs with; the defaults are those of a
// fresh settings store.
struct ReplaySettings
{
    std::int32_t sensitivity = 25;
    std::int32_t trigLevel = 50;
    std::int32_t holdWindow = 10;
    bool alertsEnabled = true;
};

struct ReplaySummary
{
    long ticks = 0;
    long motionTicks = 0;
    long alerts = 0;
    long firstAlertTick = 0;   // 1-based; 0 when no alert was raised
};

// Runs the slots through a fresh detector, one poll tick each, and writes
// the CSV rows (header first) to out.
ReplaySummary replaySlots(const std::vector<simscript::Line> &slots, const ReplaySettings &settings, std::FILE *out);

// Reads a whole script. On a bad line, returns false with a message that
// names the source and the line.
bool readScript(std::istream &in, const std::string &sourceName, std::vector<simscript::Line> &slots, std::string &error);

struct RecordSettings
{
    long seconds = 0;          // 0: until interrupted
    std::string outPath;       // empty: standard output
};

// Records the sensor until the time is up or SIGINT/SIGTERM arrives.
int recordSensor(int argc, char **argv, const RecordSettings &settings);
