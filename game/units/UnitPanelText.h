// Small text helpers of the unit panels: texts formatted bounded into the
// panel's buffer size, and language keys turned into their texts.
#pragma once

#include <cstdint>
#include <string>

// printf-style into at most 255 characters; names go in as arguments.
[[gnu::format(printf, 1, 2)]] std::string FormatBounded(const char* format, ...);
// The translated text of a language key.
std::string PanelText(const char* key);
// "%d %s" of the count and the text of "IDS_MAN" for exactly one, else of
// "IDS_MEN".
std::string MenText(int32_t men);
