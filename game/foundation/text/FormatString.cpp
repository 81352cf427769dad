/*
 * Formats printf-style text into strings and holds a few helpers that edit or cut them. The
 * formatting functions all end in FormatStringV, which tries a stack buffer first and formats a
 * second time on the heap when the text is longer. The result reaches the output string only after
 * formatting is finished.
 */
#include "game/foundation/text/FormatString.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Sizes of the successive attempts; the first lives on the stack.
constexpr std::array<size_t, 6> kBufferSizes = {2048, 6144, 12288, 20480, 30720, 43008};

// Formats into `buffer`; returns the length of the full text, or -1 on an
// encoding error.
int FormatInto(char* buffer, size_t size, const char* format, va_list args) {
    // vsnprintf uses up the argument list it is given. Working on a copy leaves args usable for
    // the second attempt.
    va_list copy;
    va_copy(copy, args);
    // The result is the length of the whole text even when the buffer cuts it, which lets the
    // caller choose the next size.
    const int needed = std::vsnprintf(buffer, size, format, copy);
    va_end(copy);
    return needed;
}

} // namespace

std::string& FormatStringV(std::string& out, const char* format, va_list args) {
    char first[kBufferSizes[0]];
    int needed = FormatInto(first, sizeof first, format, args);
    if (needed < 0) {
        out.clear();
        return out;
    }
    // Strictly less, because the terminating zero needs a place: 2047 characters fit in the first
    // buffer, 2048 do not.
    if (static_cast<size_t>(needed) < sizeof first) {
        out.assign(first, static_cast<size_t>(needed));
        return out;
    }
    // Retry in the first larger buffer that holds the text, or in the largest.
    size_t size = kBufferSizes.back();
    // A text of 7000 characters skips 6144 and takes 12288, so one retry is enough.
    for (size_t candidate : kBufferSizes) {
        if (static_cast<size_t>(needed) < candidate) {
            size = candidate;
            break;
        }
    }
    std::vector<char> buffer(size);
    needed = FormatInto(buffer.data(), size, format, args);
    const size_t length = needed < 0 ? 0 : static_cast<size_t>(needed);
    // A cut text fills size - 1 characters before the zero, while needed still counts the full
    // length; the smaller of the two is what the buffer holds.
    out.assign(buffer.data(), std::min(length, size - 1));
    return out;
}

std::string& FormatString(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatStringV(out, format, args);
    va_end(args);
    return out;
}

std::string& FormatSixStrings(std::string& out, const char* format, const std::string& a,
                              const std::string& b, const std::string& c, const std::string& d,
                              const std::string& e, const std::string& f) {
    return FormatString(out, format, a.c_str(), b.c_str(), c.c_str(), d.c_str(), e.c_str(),
                        f.c_str());
}

std::string& FormatString(std::string& out, const uint8_t& a, const uint8_t& b, const uint8_t& c,
                          const uint8_t& d, const uint8_t& e, const uint8_t& f) {
    return FormatString(out, "%d,%d,%d,%d,%d,%d,", int{a}, int{b}, int{c}, int{d}, int{e}, int{f});
}

std::string& StrToUpper(std::string& s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

std::string StrLeft(const std::string& s, int n) {
    // A negative n cast to size_t would become huge and return the whole text. An n beyond the
    // length needs no check, as substr stops at the end.
    if (n <= 0)
        return {};
    return s.substr(0, static_cast<size_t>(n));
}

int StrReplaceAll(std::string& s, const char* pattern, const char* replacement) {
    if (pattern == nullptr || *pattern == '\0')
        return 0;
    // Only a view of the replacement is kept and the pattern is read again for every search, so
    // neither may point into s, which changes in the loop.
    const std::string_view with = replacement ? replacement : "";
    const size_t patternLength = std::strlen(pattern);
    int count = 0;
    size_t at = s.find(pattern, 0, patternLength);
    while (at != std::string::npos) {
        s.replace(at, patternLength, with);
        ++count;
        // Continuing behind the inserted text lets the loop end when the replacement contains the
        // pattern, as with "a" to "aa".
        at = s.find(pattern, at + with.size(), patternLength);
    }
    return count;
}
