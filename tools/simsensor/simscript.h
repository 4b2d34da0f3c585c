#pragma once

// The simulated sensor's script format, one line per 10 ms slot:
//   an integer 0..65535   one input report carrying that sample
//   -                     a slot without a report
//   error                 the read in that slot fails
//   repeat                after the last slot the script starts again from
//                         its first slot (anywhere in the script)
//   # mark [text]         a mark ("someone walked past now") before the next
//                         slot; a comment to the simulated sensor
//   # ...                 a comment (blank lines are skipped too)
// Without "repeat", the last slot line repeats after the end. Free of Qt,
// so the simulator, the trace tool and the fuzzer all read it the same way.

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
        Mark,       // a "# mark" comment; text holds what follows it
        Repeat,     // the "repeat" line
        Invalid     // reason says why
    };

    Kind kind = Skip;
    unsigned value = 0;
    std::string reason;
    std::string text;

    bool isSlot() const { return kind == Sample || kind == NoReport || kind == Error; }
};

// Text of a script as a message quotes it: at most its first 40 bytes
// between the quotes (a longer text goes on with '...' and its length),
// every byte outside printable ASCII as \xHH, and '"' and '\' after a '\',
// so that a line of any length or content gives a short line on a terminal.
std::string excerpt(const std::string &text, const std::string &quote = std::string());

// One line of a script, without its line break (a trailing '\r' and
// surrounding blanks are ignored).
Line parseLine(const std::string &text);

// The lines of a script one at a time, so that a script of any length
// is read in constant memory.
class Reader
{
public:
    explicit Reader(std::istream &in) : in(in) {}

    // False at the end of the input (or on a read error: see in.bad()).
    bool next(Line &line);

    // The 1-based number of the line last returned.
    std::size_t lineNumber() const { return number; }

private:
    std::istream &in;
    std::string text;
    std::size_t number = 0;
};

struct Problem
{
    std::size_t lineNumber = 0;   // 1-based
    std::string reason;
};

struct Script
{
    std::vector<Line> slotLines;        // only Sample, NoReport and Error lines
    std::vector<Problem> problems;  // the invalid lines, left out of slotLines
    bool repeats = false;           // a "repeat" line was seen

    // The line for a slot counted from 0. Past the end the script starts
    // again when it repeats, else its last line repeats. An empty script
    // has no report in any slot.
    const Line &slot(std::size_t index) const;
};

Script parseScript(std::istream &in);

// False when the file cannot be read.
bool loadScript(const std::string &path, Script &script);

} // namespace simscript
