/*
 * Turns one line of a sensor script into a slot, and a slot back into its line. Parsing trims the
 * line and then tests it in a fixed order: blank or comment, the two keywords, negative number,
 * non-number, range. Nothing is kept between calls, and the slot is written only when the line
 * stands for one.
 */
#include "scriptformat.h"

namespace {

constexpr std::uint32_t MaxSample = 65535;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool allDigits(const std::string &text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

ScriptLineKind parseScriptLine(const std::string &line, ScriptSlot &slot, std::string &error)
{
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && isSpace(line[begin]))
        ++begin;
    while (end > begin && isSpace(line[end - 1]))
        --end;
    const std::string text = line.substr(begin, end - begin);

    if (text.empty() || text[0] == '#')
        return ScriptLineKind::Skip;
    if (text == "-") {
        slot = ScriptSlot{ScriptSlot::NoReport, 0};
        return ScriptLineKind::Slot;
    }
    if (text == "error") {
        slot = ScriptSlot{ScriptSlot::ReadError, 0};
        return ScriptLineKind::Slot;
    }
    // Only gives "-5" a clearer message; "-x" falls through to the general one below.
    if (text[0] == '-' && allDigits(text.substr(1))) {
        error = "negative sample '" + text + "' (samples are 0..65535)";
        return ScriptLineKind::Bad;
    }
    if (!allDigits(text)) {
        error = "not a sample: '" + text + "' (expected 0..65535, '-', 'error' or a '#' comment)";
        return ScriptLineKind::Bad;
    }
    // Digits only: compare by length first so no conversion can overflow.
    std::size_t first = text.find_first_not_of('0');
    // "00042" becomes "42"; a text of zeros has no other digit, so a single "0" stands in.
    const std::string significant = first == std::string::npos ? "0" : text.substr(first);
    // The length test has to come first, because std::stoul throws on a number too large for it.
    // "70000" has five digits and fails on its value instead.
    if (significant.size() > 5 || std::stoul(significant) > MaxSample) {
        error = "sample " + text + " above 65535";
        return ScriptLineKind::Bad;
    }
    slot = ScriptSlot{ScriptSlot::Sample, static_cast<std::uint32_t>(std::stoul(significant))};
    return ScriptLineKind::Slot;
}

std::string formatScriptSlot(const ScriptSlot &slot)
{
    switch (slot.kind) {
    case ScriptSlot::Sample:
        return std::to_string(slot.value);
    case ScriptSlot::ReadError:
        return "error";
    case ScriptSlot::NoReport:
        break;
    }
    return "-";
}
