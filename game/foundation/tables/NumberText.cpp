/*
 * Wraps the base-10 conversions of the C library and adds the range checks for narrower results.
 * The 32-bit signed and float forms convert through the wider type first, so an oversized number
 * is still visible when it is clamped.
 */
#include "game/foundation/tables/NumberText.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

int32_t DecimalToInt(const char* text) {
    const int64_t value = DecimalToInt64(text);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int64_t DecimalToInt64(const char* text) {
    return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
}

uint32_t DecimalToUInt(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    // strtoull would accept blanks or a second sign here, so "--5" has to end as 0 before the
    // call.
    if (*text < '0' || *text > '9')
        return 0;
    const unsigned long long magnitude = std::strtoull(text, nullptr, 10);
    const uint32_t value = magnitude > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(magnitude);
    // "-1" gives 4294967295.
    return negative ? 0u - value : value;
}

double DecimalToDouble(const char* text) {
    return std::strtod(text, nullptr);
}

float DecimalToFloat(const char* text) {
    const double value = DecimalToDouble(text);
    // Converting a double beyond the float range is undefined in C++, so only values that fit, and
    // NaN, are cast.
    if (std::isnan(value) || std::fabs(value) <= FLT_MAX)
        return static_cast<float>(value);
    return value > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
}
