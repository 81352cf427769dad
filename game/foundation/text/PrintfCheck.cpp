#include "game/foundation/text/PrintfCheck.h"

#include <cstddef>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipDigits(std::string_view format, size_t& at) {
    while (at < format.size() && IsDigit(format[at]))
        ++at;
}

// The argument kind of a conversion letter; 0 for one that is refused.
char KindOf(char conversion) {
    switch (conversion) {
    case 's':
        return 's';
    case 'd':
    case 'i':
        return 'd';
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        return 'f';
    default:
        return 0;
    }
}

// Reads the conversion after the '%' at `at`; its kind ('%' for "%%"), or 0
// when it is refused. `at` ends past the conversion letter.
char ReadConversion(std::string_view format, size_t& at) {
    ++at;
    if (at < format.size() && format[at] == '%') {
        ++at;
        return '%';
    }
    while (at < format.size() &&
           std::string_view("-+ #0").find(format[at]) != std::string_view::npos)
        ++at;
    SkipDigits(format, at);
    if (at < format.size() && format[at] == '.') {
        ++at;
        SkipDigits(format, at);
    }
    if (at >= format.size())
        return 0;
    return KindOf(format[at++]);
}

} // namespace

bool PrintfFormatMatches(std::string_view format, std::string_view kinds) {
    size_t next = 0;
    size_t at = 0;
    while (at < format.size()) {
        if (format[at] != '%') {
            ++at;
            continue;
        }
        const char kind = ReadConversion(format, at);
        if (kind == '%')
            continue;
        if (kind == 0 || next >= kinds.size() || kinds[next] != kind)
            return false;
        ++next;
    }
    return next == kinds.size();
}
