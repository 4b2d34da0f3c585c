#include "simscript.h"

#include <fstream>

namespace simscript {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string trimmed(const std::string &text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

Line invalid(const std::string &reason)
{
    Line line;
    line.kind = Line::Invalid;
    line.reason = reason;
    return line;
}

} // namespace

Line parseLine(const std::string &text)
{
    const std::string t = trimmed(text);
    Line line;
    if (t.empty() || t[0] == '#') {
        line.kind = Line::Skip;
        return line;
    }
    if (t == "-") {
        line.kind = Line::NoReport;
        return line;
    }
    if (t == "error") {
        line.kind = Line::Error;
        return line;
    }
    unsigned long value = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return invalid("not a sample, \"-\", \"error\" or a comment: \"" + t + "\"");
        value = value * 10 + unsigned(c - '0');
        if (value > 65535)
            return invalid("sample out of range 0..65535: " + t);
    }
    line.kind = Line::Sample;
    line.value = unsigned(value);
    return line;
}

Line Script::slot(std::size_t index) const
{
    if (slotLines.empty()) {
        Line none;
        none.kind = Line::NoReport;
        return none;
    }
    return index < slotLines.size() ? slotLines[index] : slotLines.back();
}

Script parseScript(std::istream &in)
{
    Script script;
    std::string text;
    std::size_t number = 0;
    while (std::getline(in, text)) {
        ++number;
        Line line = parseLine(text);
        if (line.kind == Line::Invalid)
            script.problems.push_back({number, line.reason});
        else if (line.isSlot())
            script.slotLines.push_back(line);
    }
    return script;
}

bool loadScript(const std::string &path, Script &script)
{
    std::ifstream in(path);
    if (!in)
        return false;
    script = parseScript(in);
    return true;
}

} // namespace simscript
