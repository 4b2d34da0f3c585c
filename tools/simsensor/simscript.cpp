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

// How many bytes of a line a message quotes.
constexpr std::size_t ExcerptBytes = 40;

Line invalid(const std::string &reason)
{
    Line line;
    line.kind = Line::Invalid;
    line.reason = reason;
    return line;
}

} // namespace

std::string excerpt(const std::string &text, const std::string &quote)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = quote;
    const std::size_t shown = text.size() > ExcerptBytes ? ExcerptBytes : text.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c > 0x7e) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += char(c);
        }
    }
    out += quote;
    if (shown < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

Line parseLine(const std::string &text)
{
    const std::string t = trimmed(text);
    Line line;
    if (t.compare(0, 6, "# mark") == 0 && (t.size() == 6 || isBlank(t[6]))) {
        line.kind = Line::Mark;
        line.text = trimmed(t.substr(6));
        return line;
    }
    if (t.empty() || t[0] == '#') {
        line.kind = Line::Skip;
        return line;
    }
    if (t == "repeat") {
        line.kind = Line::Repeat;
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
            return invalid("not a sample, \"-\", \"error\" or a comment: " + excerpt(t, "\""));
        value = value * 10 + unsigned(c - '0');
        if (value > 65535)
            return invalid("sample out of range 0..65535: " + excerpt(t));
    }
    line.kind = Line::Sample;
    line.value = unsigned(value);
    return line;
}

bool Reader::next(Line &line)
{
    if (!std::getline(in, text))
        return false;
    ++number;
    line = parseLine(text);
    return true;
}

const Line &Script::slot(std::size_t index) const
{
    // Static, because slot returns a reference that has to outlive the call.
    static const Line none = [] {
        Line line;
        line.kind = Line::NoReport;
        return line;
    }();
    if (slotLines.empty())
        return none;
    if (index < slotLines.size())
        return slotLines[index];
    // With three slots, index 7 gives slot 1 when the script repeats (7 % 3), else slot 2, the
    // last.
    return repeats ? slotLines[index % slotLines.size()] : slotLines.back();
}

Script parseScript(std::istream &in)
{
    Script script;
    Reader reader(in);
    Line line;
    while (reader.next(line)) {
        if (line.kind == Line::Invalid)
            script.problems.push_back({reader.lineNumber(), line.reason});
        else if (line.kind == Line::Repeat)
            script.repeats = true;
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
    // Reached only once the file is open; on failure the caller's script stays as it was.
    script = parseScript(in);
    return true;
}

} // namespace simscript
