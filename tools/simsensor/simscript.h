#pragma once

// The simulated sensor's script format, one line per 10 ms slot:
//   an integer 0..65535   one input report carrying that sample
//   -                     a slot without a report
//   error                 the read in that slot fails
//   # ...                 a comment (blank lines are skipped too)
// After the last slot line the last one repeats. Free of Qt, so the
// simulator, the trace tool and the fuzzer all read it the same way.

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace simscript {

struct Line
{
    enum Kind {
        Sample,     // value holds the sample
        NoReport,
        Error,
        Skip,       // a comment or a blank line: not a slot
        Invalid     // reason says why
    };

    Kind kind = Skip;
    unsigned value = 0;
    std::string reason;

    bool isSlot() const { return kind == Sample || kind == NoReport || kind == Error; }
};

// One line of a script, without its line break (a trailing '\r' and
// surrounding blanks are ignored).
Line parseLine(const std::string &text);

struct Problem
{
    std::size_t lineNumber = 0;   // 1-based
    std::string reason;
};

struct Script
{
    std::vector<Line> slotLines;        // only Sample, NoReport and Error lines
    std::vector<Problem> problems;  // the invalid lines, left out of slotLines

    // The line for a slot counted from 0; past the end the last line
    // repeats. An empty script has no report in any slot.
    Line slot(std::size_t index) const;
};

Script parseScript(std::istream &in);

// False when the file cannot be read.
bool loadScript(const std::string &path, Script &script);

} // namespace simscript
