/*
 * Multiplies and rounds fixed-point values in 128-bit intermediates and clamps only the final
 * result, so no intermediate step wraps.
 */
#include "game/foundation/fixed/SaturatingFixed.h"

#include <algorithm>

namespace {

// numerator / denominator rounded up, held in the int32 range.
int32_t CeilQuotient(__int128 numerator, __int128 denominator) {
    // Division truncates toward zero, so only a positive remainder needs the extra one: 7/2 gives
    // 4, -7/2 gives -3. The denominator must be positive.
    const __int128 whole = numerator / denominator + (numerator % denominator > 0 ? 1 : 0);
    return static_cast<int32_t>(std::clamp<__int128>(whole, INT32_MIN, INT32_MAX));
}

} // namespace

FixedPos FixedMulSaturated(FixedPos a, FixedPos b) {
    const __int128 product = static_cast<__int128>(a.raw) * b.raw / FixedPos::One;
    return FixedPos::FromRaw(
        static_cast<int64_t>(std::clamp<__int128>(product, -INT64_MAX, INT64_MAX)));
}

int32_t WholeRoundedUp(FixedPos value, int32_t factor) {
    constexpr int64_t kPlaces = 10000;
    // The half takes the value's sign, so rounding to four places goes to the nearest on both
    // sides of zero.
    const __int128 half = value.raw < 0 ? -FixedPos::One / 2 : FixedPos::One / 2;
    const __int128 places = (static_cast<__int128>(value.raw) * kPlaces + half) / FixedPos::One;
    return CeilQuotient(places * factor, kPlaces);
}

int32_t CeilToInt(FixedPos value) {
    return CeilQuotient(value.raw, FixedPos::One);
}
