/*
 * Pins the fixed-point type and its mathematics to exact raw results, where 1.0 is 2^28 =
 * 268435456 units. Short helpers build the inputs, and tables of label, result and expected value
 * go through Check, which reports every mismatch in a table. Many expected values are a few units
 * away from the exact mathematical result, and those deviations are part of what is checked.
 * Comparisons with a tolerance or with the standard library only cover cases where closeness is
 * enough.
 */
#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/fixed/FixedTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

FixedPos F(int32_t n) {
    return FixedPos::FromInt(n);
}
FixedPos D(double d) {
    return FixedPos::FromDouble(d);
}
FixedPos R(int64_t r) {
    return FixedPos::FromRaw(r);
}
int64_t Sin(FixedPos a) {
    return FixedSin(a).raw;
}
int64_t Cos(FixedPos a) {
    return FixedCos(a).raw;
}
int64_t Magnitude(FixedPos x, FixedPos y) {
    FixedPos m;
    // Either output of FixedAtan2 may be null, so this helper and Angle each ask for just one.
    FixedAtan2(x, y, &m, nullptr);
    return m.raw;
}
int64_t Angle(FixedPos x, FixedPos y) {
    FixedPos a;
    FixedAtan2(x, y, nullptr, &a);
    return a.raw;
}

// Both sides are held as int64_t, so raw values and plain integers can share one table and a
// mismatch of a single unit shows.
struct Golden {
    const char* what;
    int64_t got;
    int64_t want;
};

void Check(std::initializer_list<Golden> cases) {
    for (const Golden& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.what;
    }
}

TEST(FixedPos, ConstantsAndTables) {
    // Each constant is cut off from its own real value. Pi is 843314856.53 units and twice pi
    // 1686629713.06, which is why FixedTwoPi is one more than 2 * FixedPi. FixedPowerLogs runs
    // downward: index 35 - k holds k * ln 2. The last decimals differ between tables: ln 2 is
    // 186065279 there but 186065280 as the first shrink log.
    Check({
        {"max", FixedMax.raw, INT64_MAX},
        {"pi", FixedPi.raw, 843314856},
        {"two pi is one unit over twice pi", FixedTwoPi.raw, 2 * FixedPi.raw + 1},
        {"half pi", FixedHalfPi.raw, 421657428},
        {"quarter pi", FixedQuarterPi.raw, 210828714},
        {"sqrt max", FixedSqrtMax.raw, 49758216191606},
        {"180 degrees", Fixed180Degrees.raw, F(180).raw},
        {"360 degrees", Fixed360Degrees.raw, F(360).raw},
        {"units per yard", UnitsPerYard.raw, 0x100000000},
        {"power log k=35", FixedPowerLogs[0], 6512284782},
        {"power log k=28", FixedPowerLogs[35 - 28], 5209827826},
        {"power log k=15", FixedPowerLogs[35 - 15], 2790979193},
        {"power log k=11", FixedPowerLogs[35 - 11], 2046718075},
        {"power log k=1", FixedPowerLogs[34], 186065279},
        {"grow log j=1", FixedGrowLogs[0], 108841211},
        {"grow log j=2", FixedGrowLogs[1], 59899641},
        {"grow log j=3", FixedGrowLogs[2], 31617143},
        {"grow log j=14", FixedGrowLogs[13], 16384},
        {"shrink log j=1", FixedShrinkLogs[0], 186065280},
        {"shrink log j=14", FixedShrinkLogs[13], 16385},
    });
    const int64_t atanHead[] = {297197971, 210828714, 124459457, 65760959, 33381290, 16755422,
                                8385879,   4193963,   2097109,   1048571,  524287};
    // The table starts at shift -1, the angle whose tangent is 2, so shift s is at index s + 1.
    // From shift 10 on the entries are plain powers of two: 2^18 for s = 10.
    for (int s = -1; s <= 28; ++s) {
        const int64_t want = s < 10 ? atanHead[s + 1] : int64_t{1} << (28 - s);
        EXPECT_EQ(FixedAtanTable[s + 1], want) << "atan shift " << s;
    }
    // From j = 15 on, ln(1 + 2^-j) differs from 2^-j by an eighth of a unit or less, so both
    // tables hold the same power of two.
    for (int j = 15; j <= 28; ++j) {
        EXPECT_EQ(FixedGrowLogs[j - 1], int64_t{1} << (28 - j)) << j;
        EXPECT_EQ(FixedShrinkLogs[j - 1], int64_t{1} << (28 - j)) << j;
    }
}

TEST(FixedPos, ConversionsTruncateAndClamp) {
    const double huge = 1e30, nan = std::numeric_limits<double>::quiet_NaN();
    // The conversions go different ways below zero: ToInt cuts toward zero (-1.5 gives -1),
    // FixedFloor goes down (-0.5 gives -1.0), and FixedRoundHalfUp takes halves upward (-2.5 gives
    // -2, but -2.6 gives -3). Out-of-range doubles clamp instead of wrapping, and NaN becomes 0.
    Check({
        {"from int", F(-3).raw, -3 * 268435456LL},
        {"from double -0.1 truncates toward zero", D(-0.1).raw, -26843545},
        {"from float", FixedPos::FromFloat(0.5f).raw, 134217728},
        {"from double beyond range clamps", D(huge).raw, INT64_MAX},
        {"from double below range clamps", D(-huge).raw, INT64_MIN},
        {"from double NaN", D(nan).raw, 0},
        {"to int -1.5", FixedPos::ToInt(D(-1.5)), -1},
        {"round half up -0.5", FixedRoundHalfUp(D(-0.5)), 0},
        {"round half up -0.50001", FixedRoundHalfUp(D(-0.50001)), -1},
        {"round half up 2.5", FixedRoundHalfUp(D(2.5)), 3},
        {"round half up -2.5", FixedRoundHalfUp(D(-2.5)), -2},
        {"round half up -2.6", FixedRoundHalfUp(D(-2.6)), -3},
        {"floor -0.5", FixedFloor(D(-0.5)).raw, F(-1).raw},
        {"floor 2.75", FixedFloor(D(2.75)).raw, F(2).raw},
        {"floor -2.0", FixedFloor(F(-2)).raw, F(-2).raw},
        {"unsigned 0xFFFFFFFF stays positive", FixedFromUnsigned(0xFFFFFFFFu).raw,
         0xFFFFFFFFLL << 28},
    });
    EXPECT_EQ(FixedPos::ToFloat(D(0.25)), 0.25f);
    EXPECT_EQ(FixedPos::ToDouble(R(1)), std::ldexp(1.0, -28));
    // One unit below 2^24 + 1 rounds to the nearest float in one step.
    EXPECT_EQ(FixedPos::ToFloat(R((int64_t{1} << 52) + (int64_t{1} << 28) + 1)), 16777218.0f);
}

TEST(FixedPos, ArithmeticWraps) {
    // Overflow wraps in two's complement instead of clamping: twice INT64_MAX is 2^64 - 2, which
    // reads as -2. INT64_MIN has no positive counterpart, so negation, FixedAbs and division by -1
    // all give it back, and a caller cannot take FixedAbs to be non-negative.
    Check({
        {"sum wraps", (FixedMax + R(1)).raw, INT64_MIN},
        {"difference wraps", (R(INT64_MIN) - R(1)).raw, INT64_MAX},
        {"negate min stays", (-R(INT64_MIN)).raw, INT64_MIN},
        {"abs min stays", FixedAbs(R(INT64_MIN)).raw, INT64_MIN},
        {"mul int", FixedPos::MulInt(D(1.5), -2).raw, F(-3).raw},
        {"mul int wraps", FixedPos::MulInt(FixedMax, 2).raw, -2},
        {"mul byte", FixedPos::MulByte(R(3), 255).raw, 765},
        {"div int truncates", FixedPos::DivInt(R(-7), 2).raw, -3},
        {"div int min by -1 wraps", FixedPos::DivInt(R(INT64_MIN), -1).raw, INT64_MIN},
        {"int minus", FixedPos::IntMinus(2, D(0.5)).raw, D(1.5).raw},
        {"minus int", FixedPos::MinusInt(D(0.5), 2).raw, D(-1.5).raw},
        {"plus double", FixedPos::PlusDouble(F(1), -0.1).raw, F(1).raw - 26843545},
        {"larger", FixedLarger(F(-1), F(2)).raw, F(2).raw},
    });
    EXPECT_TRUE(FixedPos::LessThanReal(R(25), 1e-7));
    // 1e-7 is 26.84 units and is cut to 26 before the comparison. So 26 units do not count as
    // less, although their real value is slightly below 1e-7.
    EXPECT_FALSE(FixedPos::LessThanReal(R(26), 1e-7));
    EXPECT_TRUE(FixedPos::GreaterOrEqualFloat(D(0.5), 0.5f));
    EXPECT_TRUE(FixedPos::LessThanInt(D(0.99), 1));
    EXPECT_TRUE(FixedNotEqual(R(1), R(2)));
}

TEST(FixedPos, MultiplyAndDivide) {
    // Products are cut toward zero, so -1 unit times 0.5 is 0, and 2^20 times 2^20 is raw 2^68,
    // which wraps to 0. Quotients follow neither plain rounding nor plain cutting: 2/3 is
    // 178956970.67 units and gives ...971, while 1/10 is 26843545.6 and gives ...545. Division by
    // zero gives INT64_MAX whatever the sign of the numerator.
    Check({
        {"mul -1 unit by 0.5", FixedMul(R(-1), D(0.5)).raw, 0},
        {"mul 3 units by 0.5", FixedMul(R(3), D(0.5)).raw, 1},
        {"mul 1.5 by -2.0", FixedMul(D(1.5), F(-2)).raw, F(-3).raw},
        {"mul beyond range wraps", FixedMul(F(1 << 20), F(1 << 20)).raw, 0},
        {"mul large", FixedMul(F(100000), F(3)).raw, F(300000).raw},
        {"2/3", FixedDiv(F(2), F(3)).raw, 178956971},
        {"-2/3", FixedDiv(F(-2), F(3)).raw, -178956971},
        {"1/3", FixedDiv(F(1), F(3)).raw, 89478485},
        {"3/10", FixedDiv(F(3), F(10)).raw, 80530637},
        {"1/10", FixedDiv(F(1), F(10)).raw, 26843545},
        {"7/3", FixedDiv(F(7), F(3)).raw, 626349397},
        {"10/7", FixedDiv(F(10), F(7)).raw, 383479223},
        {"1000.5/16", FixedDiv(D(1000.5), F(16)).raw, 16785604608},
        {"1/1", FixedDiv(F(1), F(1)).raw, 268435456},
        {"1 unit / 3 units", FixedDiv(R(1), R(3)).raw, 134217728},
        {"5/0", FixedDiv(F(5), R(0)).raw, INT64_MAX},
        {"-5/0", FixedDiv(F(-5), R(0)).raw, INT64_MAX},
        {"0/0", FixedDiv(R(0), R(0)).raw, INT64_MAX},
        {"int div", FixedPos::IntDiv(1, F(10)).raw, 26843545},
    });
    FixedPos x = F(2);
    x *= D(1.5);
    x /= F(3);
    EXPECT_EQ(x.raw, F(1).raw);
}

TEST(FixedPos, SquareRoot) {
    // The root of raw r is sqrt(r) * 2^14 units, so one unit gives 16384. Zero gives 8192, not 0,
    // so code that needs an exact zero has to test for it before taking the root. Negative input
    // gives FixedSqrtMax.
    Check({
        {"root of 0", FixedSqrt(R(0)).raw, 8192},
        {"root of one unit", FixedSqrt(R(1)).raw, 16384},
        {"root of 1.0", FixedSqrt(F(1)).raw, F(1).raw},
        {"root of 2.0", FixedSqrt(F(2)).raw, 379625062},
        {"root of 4.0", FixedSqrt(F(4)).raw, F(2).raw},
        {"root of 25.0", FixedSqrt(F(25)).raw, F(5).raw},
        {"root of max", FixedSqrt(FixedMax).raw, 49758216191606},
        {"root of -1 unit", FixedSqrt(R(-1)).raw, FixedSqrtMax.raw},
        {"root of -5.0", FixedSqrt(F(-5)).raw, FixedSqrtMax.raw},
    });
    // Close to the exact root from 256.0 up: the dropped low bits of the
    // running step cost at most a unit or two.
    for (int64_t raw = int64_t{256} << 28; raw < (int64_t{1} << 62); raw = raw * 3 + 12345) {
        const long double exact = std::sqrt(static_cast<long double>(raw) * 268435456.0L);
        EXPECT_LE(std::fabs(static_cast<long double>(FixedSqrt(R(raw)).raw) - exact), 2.0L) << raw;
    }
}

TEST(FixedPos, SineCosineArctangent) {
    // Results may lie slightly outside the mathematical range: the sine of 0 is 2 units, the
    // cosine of 0 is one unit above 1.0, and the length of (4, 3) is 8 units above 5.0. Angles are
    // signed, so (-4, -3) gives its angle minus pi, a negative value.
    Check({
        {"sin 0", Sin(R(0)), 2},
        {"cos 0", Cos(R(0)), 268435457},
        {"sin half pi", Sin(FixedHalfPi), 268435457},
        {"cos half pi", Cos(FixedHalfPi), -3},
        {"sin two pi", Sin(FixedTwoPi), 2},
        {"cos two pi", Cos(FixedTwoPi), 268435457},
        {"sin -5.0", Sin(F(-5)), 257409274},
        {"cos -5.0", Cos(F(-5)), 76144988},
        {"magnitude (4, 3)", Magnitude(F(4), F(3)), 1342177288},
        {"angle (4, 3)", Angle(F(4), F(3)), 172738515},
        {"angle (-1, 0)", Angle(F(-1), R(0)), 843314857},
        {"angle (4, -3)", Angle(F(4), F(-3)), -172738515},
        {"angle (-4, -3)", Angle(F(-4), F(-3)), 172738515 - 843314856},
        {"atan 0.75", FixedAtan(D(0.75)).raw, Angle(F(1), D(0.75))},
    });
    // Large vectors are scaled down first and the magnitude scaled back.
    EXPECT_NEAR(FixedPos::ToDouble(R(Magnitude(F(40000), F(30000)))), 50000.0, 0.01);
    FixedPos s, c;
    FixedSinCos(D(2.5), &s, &c);
    EXPECT_NEAR(FixedPos::ToDouble(s), std::sin(2.5), 1e-7);
    EXPECT_NEAR(FixedPos::ToDouble(c), std::cos(2.5), 1e-7);
    // Both outputs may be null at once.
    FixedSinCos(D(4.0), nullptr, nullptr);
}

TEST(FixedPos, ExponentialAndLogarithm) {
    // Logarithms of zero and below give -INT64_MAX, which can be negated without overflow, unlike
    // INT64_MIN. FixedExp saturates at 35 ln 2, where the result would be 2^35 and its raw form
    // 2^63. One unit below the table value for 28 ln 2 the result is less than one unit and
    // becomes 0. The logarithms of 2.0 and 0.5 are not exact mirror images: they differ by 2
    // units.
    Check({
        {"log 1.5", FixedLog(D(1.5)).raw, 108841210},
        {"log 2.0", FixedLog(F(2)).raw, 186065280},
        {"log 0.5", FixedLog(D(0.5)).raw, -186065278},
        {"log 1.0", FixedLog(F(1)).raw, 0},
        {"log 0", FixedLog(R(0)).raw, -INT64_MAX},
        {"log negative", FixedLog(F(-2)).raw, -INT64_MAX},
        {"exp 1.0", FixedExp(F(1)).raw, 729683217},
        {"exp 0", FixedExp(R(0)).raw, F(1).raw},
        {"exp at 35 ln 2", FixedExp(R(6512284782)).raw, INT64_MAX},
        {"exp below -28 ln 2", FixedExp(R(-5209827827)).raw, 0},
    });
    EXPECT_NEAR(FixedPos::ToDouble(FixedExp(D(-3.5))), std::exp(-3.5), 1e-6);
    EXPECT_NEAR(FixedPos::ToDouble(FixedLog(F(1000))), std::log(1000.0), 1e-6);
    EXPECT_NEAR(FixedPos::ToDouble(FixedLog(R(3))), std::log(3.0 / 268435456.0), 1e-6);
}

} // namespace
