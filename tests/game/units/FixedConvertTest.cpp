// Float factors in fixed point, yards, the map extent and the four-corner
// area test.
#include "game/foundation/fixed/FixedConvert.h"
#include "game/app/shared/MapSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Halves and quarters are exact in binary, so those results can be compared for equality; 0.1 is
// the factor that shows the truncation.
TEST(FixedConvert, FloatFactorsEnterTruncated) {
    FixedPos value = FixedPos::FromInt(10);
    FixedMulFloatInPlace(value, 0.5);
    EXPECT_EQ(value, FixedPos::FromInt(5));
    value = FixedPos::FromInt(1);
    FixedMulFloatInPlace(value, 0.1);
    // One is 2^28 raw and a tenth of it is 26843545.6, whose fraction is dropped. Rounding to
    // nearest, or taking 0.1 as a float, would give 26843546.
    EXPECT_EQ(value.raw, 26843545);
    value = FixedPos::FromInt(-3);
    FixedMulDoubleInPlace(value, 0.25);
    EXPECT_EQ(value, FixedPos::FromDouble(-0.75));
    EXPECT_EQ(FixedMulDouble(1.5, FixedPos::FromInt(4)), FixedPos::FromInt(6));
    EXPECT_EQ(FixedMulDoubleAlt(1.5, FixedPos::FromInt(4)), FixedPos::FromInt(6));
    EXPECT_EQ(FixedDivFloat(FixedPos::FromInt(9), 2.0f), FixedPos::FromDouble(4.5));
    // A zero divisor gives the largest fixed value for this positive dividend instead of failing.
    EXPECT_EQ(FixedDivFloat(FixedPos::FromInt(9), 0.0f), FixedMax);
    value = FixedPos::FromInt(9);
    FixedDivFloatInPlace(value, 4.0f);
    EXPECT_EQ(value, FixedPos::FromDouble(2.25));
    EXPECT_EQ(FloatDivFixed(3.0f, FixedPos::FromInt(2)), FixedPos::FromDouble(1.5));
    EXPECT_EQ(FixedSubDouble(FixedPos::FromInt(2), 0.5), FixedPos::FromDouble(1.5));
    EXPECT_EQ(FixedToDouble(FixedPos::FromDouble(-2.75)), -2.75);
    EXPECT_EQ(FixedValue(FixedPos::FromInt(1)), int64_t{1} << 28);
    EXPECT_NEAR(FixedToDouble(FixedTan(FixedPos::FromDouble(0.5))), std::tan(0.5), 1e-6);
}

TEST(FixedConvert, YardsAndMapExtent) {
    // The scale is a global, so it is put back after the check. At 16 units a yard, 3200 units are
    // 200 yards.
    const FixedPos saved = UnitsPerYard;
    UnitsPerYard = FixedPos::FromInt(16);
    EXPECT_EQ(UnitsToYards(FixedPos::FromInt(3200)), FixedPos::FromInt(200));
    UnitsPerYard = saved;
    MapSize = 40960;
    EXPECT_EQ(GetMapExtent(), 40960);
    MapSize = 0;
}

// The right edge counts as inside and the left edge does not, so a point on the upright edge
// between two neighbouring squares belongs to just one of them.
TEST(FixedConvert, PointInQuadTakesTheRightEdgeOnly) {
    const FixedVec2 square[4] = {FixedVec2::FromInts(0, 0), FixedVec2::FromInts(10, 0),
                                 FixedVec2::FromInts(10, 10), FixedVec2::FromInts(0, 10)};
    // The diamond has the same bounding box as the square, which exposes a test of the box alone:
    // (9, 2) lies in the box, but its distance of 4 + 3 from the centre (5, 5) exceeds the
    // diamond's reach of 5.
    const FixedVec2 diamond[4] = {FixedVec2::FromInts(5, 0), FixedVec2::FromInts(10, 5),
                                  FixedVec2::FromInts(5, 10), FixedVec2::FromInts(0, 5)};
    struct Case {
        const char* what;
        const FixedVec2* quad;
        FixedVec2 point;
        bool inside;
    };
    const Case cases[] = {
        {"centre", square, FixedVec2::FromInts(5, 5), true},
        {"right edge", square, FixedVec2::FromInts(10, 5), true},
        {"left edge", square, FixedVec2::FromInts(0, 5), false},
        {"outside", square, FixedVec2::FromInts(11, 5), false},
        {"diamond inside", diamond, FixedVec2::FromInts(7, 4), true},
        {"diamond corner cut", diamond, FixedVec2::FromInts(9, 2), false},
        {"diamond left", diamond, FixedVec2::FromInts(1, 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointInQuad(c.point, c.quad), c.inside) << c.what;
    }
}

} // namespace
