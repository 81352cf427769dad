// The 64-bit fixed-point number of the battle simulation: raw / 2^28.
// Every operation is defined on the raw integer so that all machines of a
// lockstep battle compute the same bits; sums, differences, negation and the
// integer products wrap modulo 2^64.
#pragma once

#include <compare>
#include <cstdint>

struct FixedPos {
    int64_t raw = 0;

    static constexpr int FractionBits = 28;
    static constexpr int64_t One = int64_t{1} << FractionBits;

    static constexpr FixedPos FromRaw(int64_t r) { return FixedPos{r}; }
    static constexpr FixedPos FromInt(int32_t n) {
        return FromRaw(static_cast<int64_t>(static_cast<uint64_t>(int64_t{n}) << FractionBits));
    }
    // Scaled and truncated toward zero; values beyond the range clamp to its
    // ends and NaN gives 0.
    static FixedPos FromFloat(float f);
    static FixedPos FromDouble(double d);

    static constexpr int64_t ToInt(FixedPos x) { return x.raw / One; }
    static float ToFloat(FixedPos x);
    // The raw value as printf's %lld reads it.
    static constexpr long long ToLongLong(FixedPos x) { return static_cast<long long>(x.raw); }
    static double ToDouble(FixedPos x);

    static constexpr FixedPos Sum(FixedPos a, FixedPos b) { return Wrap(U(a) + U(b)); }
    static constexpr FixedPos Difference(FixedPos a, FixedPos b) { return Wrap(U(a) - U(b)); }
    static constexpr FixedPos Negate(FixedPos x) { return Wrap(0 - U(x)); }
    static constexpr FixedPos MinusInt(FixedPos x, int32_t n) { return Difference(x, FromInt(n)); }
    static constexpr FixedPos IntMinus(int32_t n, FixedPos x) { return Difference(FromInt(n), x); }
    static FixedPos PlusDouble(FixedPos x, double d) { return Sum(x, FromDouble(d)); }
    static FixedPos MinusFloat(FixedPos x, float f) { return Difference(x, FromFloat(f)); }
    static FixedPos FloatMinus(float f, FixedPos x) { return Difference(FromFloat(f), x); }
    // Raw value times a whole number, no shift.
    static constexpr FixedPos MulInt(FixedPos x, int32_t n) {
        return Wrap(U(x) * static_cast<uint64_t>(int64_t{n}));
    }
    static constexpr FixedPos MulByte(FixedPos x, uint8_t b) { return Wrap(U(x) * b); }
    // Raw value divided by a non-zero whole number, truncated toward zero.
    static constexpr FixedPos DivInt(FixedPos x, int32_t n) {
        return n == -1 ? Negate(x) : FromRaw(x.raw / n);
    }
    static FixedPos IntDiv(int32_t n, FixedPos x);

    static constexpr void Assign(FixedPos& to, FixedPos from) { to = from; }
    static constexpr void Clear(FixedPos& x) { x.raw = 0; }
    static constexpr void SubtractInPlace(FixedPos& a, FixedPos b) { a = Difference(a, b); }

    static constexpr bool Equals(FixedPos a, FixedPos b) { return a.raw == b.raw; }
    static constexpr bool NotEqual(FixedPos a, FixedPos b) { return a.raw != b.raw; }
    static constexpr bool LessThan(FixedPos a, FixedPos b) { return a.raw < b.raw; }
    static constexpr bool LessOrEqual(FixedPos a, FixedPos b) { return a.raw <= b.raw; }
    static constexpr bool GreaterThan(FixedPos a, FixedPos b) { return a.raw > b.raw; }
    static constexpr bool GreaterOrEqual(FixedPos a, FixedPos b) { return a.raw >= b.raw; }
    static constexpr bool IsNonZero(FixedPos x) { return x.raw != 0; }
    static constexpr bool EqualsInt(FixedPos x, int32_t n) { return x.raw == FromInt(n).raw; }
    static constexpr bool LessThanInt(FixedPos x, int32_t n) { return x.raw < FromInt(n).raw; }
    static constexpr bool LessOrEqualInt(FixedPos x, int32_t n) { return x.raw <= FromInt(n).raw; }
    static constexpr bool GreaterThanInt(FixedPos x, int32_t n) { return x.raw > FromInt(n).raw; }
    static constexpr bool GreaterOrEqualInt(FixedPos x, int32_t n) {
        return x.raw >= FromInt(n).raw;
    }
    static bool LessThanReal(FixedPos x, double d) { return x.raw < FromDouble(d).raw; }
    static bool GreaterThanReal(FixedPos x, double d) { return x.raw > FromDouble(d).raw; }
    static bool GreaterOrEqualFloat(FixedPos x, float f) { return x.raw >= FromFloat(f).raw; }

    constexpr FixedPos& operator+=(FixedPos b) { return *this = Sum(*this, b); }
    constexpr FixedPos& operator-=(FixedPos b) { return *this = Difference(*this, b); }
    constexpr FixedPos& operator*=(int32_t n) { return *this = MulInt(*this, n); }
    constexpr FixedPos& operator/=(int32_t n) { return *this = DivInt(*this, n); }
    FixedPos& operator*=(FixedPos b);
    FixedPos& operator/=(FixedPos b);

    friend constexpr FixedPos operator+(FixedPos a, FixedPos b) { return Sum(a, b); }
    friend constexpr FixedPos operator-(FixedPos a, FixedPos b) { return Difference(a, b); }
    friend constexpr FixedPos operator-(FixedPos x) { return Negate(x); }
    friend constexpr bool operator==(FixedPos a, FixedPos b) = default;
    friend constexpr auto operator<=>(FixedPos a, FixedPos b) = default;

private:
    static constexpr uint64_t U(FixedPos x) { return static_cast<uint64_t>(x.raw); }
    static constexpr FixedPos Wrap(uint64_t r) { return FromRaw(static_cast<int64_t>(r)); }
};

// Passed by value to and from the AI plug-ins as one 64-bit integer.
static_assert(sizeof(FixedPos) == 8);

inline constexpr FixedPos FixedMax = FixedPos::FromRaw(INT64_MAX);
inline constexpr FixedPos FixedPi = FixedPos::FromRaw(843314856);
inline constexpr FixedPos FixedTwoPi = FixedPos::FromRaw(1686629713);
inline constexpr FixedPos FixedHalfPi = FixedPos::FromRaw(421657428);
inline constexpr FixedPos FixedQuarterPi = FixedPos::FromRaw(210828714);
inline constexpr FixedPos Fixed180Degrees = FixedPos::FromRaw(0xB40000000);
inline constexpr FixedPos Fixed360Degrees = FixedPos::FromRaw(0x1680000000);

// World units per yard; set from the map when one loads (main thread only).
extern FixedPos UnitsPerYard;

// x when x >= 0, else -x (the most negative value stays itself).
constexpr FixedPos FixedAbs(FixedPos x) {
    return x.raw >= 0 ? x : FixedPos::Negate(x);
}
constexpr FixedPos FixedLarger(FixedPos a, FixedPos b) {
    return a.raw > b.raw ? a : b;
}
constexpr bool FixedNotEqual(FixedPos a, FixedPos b) {
    return a.raw != b.raw;
}
// u x 2^28, zero-extended, so never negative.
constexpr FixedPos FixedFromUnsigned(uint32_t u) {
    return FixedPos::FromRaw(static_cast<int64_t>(uint64_t{u} << FixedPos::FractionBits));
}

// The fixed-point product, truncated toward zero: the magnitudes' product
// shifted right by the fraction bits, kept modulo 2^64; wraps beyond the range.
[[nodiscard]] constexpr FixedPos FixedMul(FixedPos a, FixedPos b) {
    const uint64_t A = static_cast<uint64_t>(FixedAbs(a).raw);
    const uint64_t B = static_cast<uint64_t>(FixedAbs(b).raw);
    const unsigned __int128 product = static_cast<unsigned __int128>(A) * B;
    const uint64_t magnitude = static_cast<uint64_t>(product >> FixedPos::FractionBits);
    const FixedPos result = FixedPos::FromRaw(static_cast<int64_t>(magnitude));
    return (a.raw < 0) != (b.raw < 0) ? FixedPos::Negate(result) : result;
}
[[nodiscard]] inline FixedPos FixedProduct(FixedPos a, FixedPos b) {
    return FixedMul(a, b);
}
// The fixed-point quotient n / d by shift and subtract; FixedMax when d is 0.
[[nodiscard]] FixedPos FixedDiv(FixedPos n, FixedPos d);
[[nodiscard]] inline FixedPos FixedQuotient(FixedPos n, FixedPos d) {
    return FixedDiv(n, d);
}
// floor(x + 0.5) as a whole number.
int64_t FixedRoundHalfUp(FixedPos x);
// The largest whole value not above x.
FixedPos FixedFloor(FixedPos x);
// a - b wrapped to 32 bits, as the machine's registers do.
inline int32_t Sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
