#include "game/foundation/fixed/FixedPos.h"

#include <algorithm>
#include <bit>
#include <cmath>

FixedPos UnitsPerYard = FixedPos::FromInt(16);

namespace {

constexpr double Scale = 268435456.0;           // 2^28
constexpr double Limit = 9223372036854775808.0; // 2^63

uint64_t Magnitude(int64_t v) {
    const uint64_t u = static_cast<uint64_t>(v);
    return v < 0 ? 0 - u : u;
}

FixedPos Signed(uint64_t magnitude, bool negative) {
    return FixedPos::FromRaw(static_cast<int64_t>(negative ? 0 - magnitude : magnitude));
}

} // namespace

FixedPos FixedPos::FromDouble(double d) {
    const double scaled = std::trunc(d * Scale);
    if (std::isnan(scaled)) {
        return FromRaw(0);
    }
    if (scaled >= Limit) {
        return FixedMax;
    }
    if (scaled <= -Limit) {
        return FromRaw(INT64_MIN);
    }
    return FromRaw(static_cast<int64_t>(scaled));
}

FixedPos FixedPos::FromFloat(float f) {
    return FromDouble(static_cast<double>(f));
}

float FixedPos::ToFloat(FixedPos x) {
    return static_cast<float>(x.raw) * 0x1p-28f;
}

double FixedPos::ToDouble(FixedPos x) {
    return static_cast<double>(x.raw) * 0x1p-28;
}

FixedPos FixedPos::IntDiv(int32_t n, FixedPos x) {
    return FixedDiv(FromInt(n), x);
}

FixedPos& FixedPos::operator*=(FixedPos b) {
    return *this = FixedMul(*this, b);
}

FixedPos& FixedPos::operator/=(FixedPos b) {
    return *this = FixedDiv(*this, b);
}

namespace {

// Long division of magnitudes in which the divisor is shifted right, bits
// falling off, as the quotient's fraction bits are produced: at bit k the
// divisor is D * 2^(k-28), truncated. Each bit takes the divisor as often as
// it fits, and a remainder left after bit 1 adds a last 1. A quotient whose
// first bit would lie at 64 or above comes out as 0.
//
// Down to the lowest bit whose divisor is still exact the long division is one
// integer division; the truncated divisors below take at most two steps each.
uint64_t DivideMagnitudes(uint64_t N, uint64_t D) {
    constexpr int F = FixedPos::FractionBits;
    if (D < (uint64_t{1} << F) && (D << (63 - F)) < (N >> 1)) {
        return 0;
    }
    const int exact = std::max(F - std::countr_zero(D), 1);
    const uint64_t divisor = D >> (F - exact);
    uint64_t Q = (N / divisor) << exact;
    uint64_t R = N % divisor;
    // Below, the remainder is at most twice the divisor, and it is 0 once
    // the divisor is.
    uint64_t Dk = divisor;
    for (int k = exact - 1; k >= 1 && (Dk >>= 1) != 0; --k) {
        const uint64_t once = R >= Dk ? R - Dk : R;
        Q += uint64_t{(R >= Dk ? 1u : 0u) + (R >= 2 * Dk ? 1u : 0u)} << k;
        R = R >= 2 * Dk ? R - 2 * Dk : once;
    }
    return Q + (R != 0 ? 1 : 0);
}

} // namespace

FixedPos FixedDiv(FixedPos n, FixedPos d) {
    if (d.raw == 0) {
        return FixedMax;
    }
    const bool negative = (n.raw < 0) != (d.raw < 0);
    return Signed(DivideMagnitudes(Magnitude(n.raw), Magnitude(d.raw)), negative);
}

int64_t FixedRoundHalfUp(FixedPos x) {
    FixedPos h = FixedPos::Difference(x, FixedPos::FromDouble(-0.5));
    const int64_t r = h.raw % FixedPos::One;
    if (r != 0) {
        const bool negative = h.raw < 0;
        h = FixedPos::Difference(h, FixedPos::FromRaw(r));
        if (negative) {
            h = FixedPos::MinusInt(h, 1);
        }
    }
    return h.raw / FixedPos::One;
}

FixedPos FixedFloor(FixedPos x) {
    const int64_t r = x.raw % FixedPos::One;
    if (r == 0) {
        return x;
    }
    const FixedPos whole = FixedPos::Difference(x, FixedPos::FromRaw(r));
    return x.raw < 0 ? FixedPos::MinusInt(whole, 1) : whole;
}
