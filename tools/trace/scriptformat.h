#pragma once

// The script format of the simulated sensor, one line per 10 ms slot:
//   an integer 0..65535   a report carrying that sample
//   -                     a slot without a report
//   error                 a slot whose read fails
//   # ...                 a comment (blank lines are skipped as well)
// Free of Qt, so any tool can read and write it.

#include <cstdint>
#include <string>

struct ScriptSlot
{
    enum Kind { Sample, NoReport, ReadError };
    Kind kind = NoReport;
    std::uint32_t value = 0;   // for Sample
};

enum class ScriptLineKind { Slot, Skip, Bad };

// Reads one line (without its line break; surrounding white space and a
// trailing carriage return are ignored). For a Bad line, error says why.
ScriptLineKind parseScriptLine(const std::string &line, ScriptSlot &slot, std::string &error);

// The line that stands for a slot, without a line break.
std::string formatScriptSlot(const ScriptSlot &slot);
