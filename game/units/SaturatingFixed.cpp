/*
 * Computes products and roundings in 128 bits and clamps them before narrowing, so large inputs
 * end at the limits instead of wrapping.
 */
#include "game/units/SaturatingFixed.h"

#include <algorithm>

namespace {

int32_t CeilWhole(__int128 raw) {
    const __int128 one = FixedPos::One;
    // Division truncates toward zero, so only a positive remainder needs the extra one: 2.25 gives
    // 3, -2.25 gives -2.
    const __int128 whole = raw / one + (raw % one > 0 ? 1 : 0);
    return static_cast<int32_t>(std::clamp<__int128>(whole, INT32_MIN, INT32_MAX));
}

} // namespace

FixedPos FixedMulSaturated(FixedPos a, FixedPos b) {
    const __int128 product = static_cast<__int128>(a.raw) * b.raw / FixedPos::One;
    return FixedPos::FromRaw(
        static_cast<int64_t>(std::clamp<__int128>(product, -INT64_MAX, INT64_MAX)));
}

int32_t WholeRoundedUp(FixedPos value, int32_t factor) {
    return CeilWhole(static_cast<__int128>(value.raw) * factor);
}

int32_t CeilToInt(FixedPos value) {
    return CeilWhole(value.raw);
}
