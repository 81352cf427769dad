/*
 * Turns language keys and counts into bounded panel texts: MenText looks its word up through
 * PanelText and joins it to the number in FormatBounded.
 */
#include "game/units/UnitPanelText.h"

#include "game/app/shared/LocalizeText.h"

#include <cstdarg>
#include <cstdio>

namespace {
constexpr size_t kPanelTextSize = 256;
}

std::string FormatBounded(const char* format, ...) {
    char buffer[kPanelTextSize];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative count means the format failed; a longer text comes back cut, so 300 characters
    // give the first 255.
    return n < 0 ? std::string() : std::string(buffer);
}

std::string PanelText(const char* key) {
    const char* text = GetLocalizedText(key);
    return text ? text : "";
}

std::string MenText(int32_t men) {
    return FormatBounded("%d %s", men, PanelText(men == 1 ? "IDS_MAN" : "IDS_MEN").c_str());
}
