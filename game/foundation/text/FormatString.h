// The one formatter of the game: printf-style text into a std::string, and the
// small string helpers that the loaders and screens share.
#pragma once
#include <concepts>
#include <cstdarg>
#include <cstdint>
#include <string>

// Replaces the content of `out` with the formatted text and returns `out`. The
// text is built apart first, so the format or an argument may be `out` itself.
// A text longer than 43007 characters is cut there.
[[gnu::format(printf, 2, 3)]] std::string& FormatString(std::string& out, const char* format, ...);
[[gnu::format(printf, 2, 0)]] std::string& FormatStringV(std::string& out, const char* format,
                                                         va_list args);

// Typed forms for strings: their characters are passed on. The integer must be
// exactly an int, so that a wider value can never reach a "%d".
template <std::same_as<int> Int>
std::string& FormatString(std::string& out, const char* format, const std::string& a,
                          const std::string& b, const Int& n) {
    std::string& (*const variadic)(std::string&, const char*, ...) = FormatString;
    return variadic(out, format, a.c_str(), b.c_str(), int{n});
}
std::string& FormatSixStrings(std::string& out, const char* format, const std::string& a,
                              const std::string& b, const std::string& c, const std::string& d,
                              const std::string& e, const std::string& f);
// The six levels of an order-of-battle key, as "%d,%d,%d,%d,%d,%d,".
std::string& FormatString(std::string& out, const uint8_t& a, const uint8_t& b, const uint8_t& c,
                          const uint8_t& d, const uint8_t& e, const uint8_t& f);

// Upper-cases a to z in place (nothing else changes); returns `s`.
std::string& StrToUpper(std::string& s);
// The first n characters of s, n clamped to 0 .. length.
std::string StrLeft(const std::string& s, int n);
// Replaces every occurrence of `pattern` by `replacement` (null counts as
// empty), never searching inserted text again; returns how many were replaced.
// A null or empty pattern changes nothing.
int StrReplaceAll(std::string& s, const char* pattern, const char* replacement);
