#include "game/foundation/system/CommandLine.h"

#include <algorithm>
#include <cstring>

std::string CommandLineText;
std::vector<std::string> CommandLineArgs;

namespace {

constexpr size_t kMaxLine = 1022;

// Where the program path ends: the first blank after the last backslash of
// the path. The path ends before any double quote (its closing quote when it
// is quoted), since no path holds one; without quotes the last backslash of
// the line counts. Quotes on the way become terminators; returns the position
// after the blank, or the end.
size_t MarkProgramPath(std::string& text) {
    const size_t quote = text.find('"', text.empty() || text[0] != '"' ? 0 : 1);
    size_t at = quote == std::string::npos ? text.size() : quote;
    while (at > 0 && (at >= text.size() || text[at] != '\\'))
        --at;
    for (; at < text.size() && text[at] != ' '; ++at) {
        if (text[at] == '"')
            text[at] = '\0';
    }
    if (at >= text.size())
        return text.size();
    text[at++] = '\0';
    if (at < text.size() && text[at] == '"')
        text[at++] = '\0';
    return at;
}

// The text from `from` to the next terminator (or the end).
std::string TextUpTo(const std::string& text, size_t from, size_t end) {
    const size_t stop = std::min(text.find('\0', from), end);
    return text.substr(from, stop - from);
}

} // namespace

void SplitCommandLine(const char* line) {
    if (!line)
        return;
    CommandLineText = line;
    CommandLineArgs.clear();
    std::string text(line, std::min(std::strlen(line), kMaxLine));
    size_t pos = MarkProgramPath(text);
    // Leading quotes, and those the path search turned into terminators.
    size_t start = text.find_first_not_of(std::string("\"\0", 2));
    CommandLineArgs.push_back(start == std::string::npos ? "" : TextUpTo(text, start, pos));
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\0'))
            ++pos;
        while (pos < text.size() && text[pos] == '"')
            ++pos;
        if (pos >= text.size())
            break;
        start = pos;
        while (pos < text.size() && text[pos] != ' ' && text[pos] != '\0')
            ++pos;
        CommandLineArgs.push_back(text.substr(start, pos - start));
        if (pos < text.size() && text[pos] == ' ') {
            text[pos++] = '\0';
            if (pos < text.size() && text[pos] == '"')
                text[pos++] = '\0';
        }
    }
}
