// The small operations the map shares with the AI callbacks.
#include "game/map/AiSmallOps.h"
#include "game/app/shared/MapSettings.h"

#include <gtest/gtest.h>

namespace {

// The ceiling moves toward positive infinity, so -2.25 becomes -2 and not -3, while a whole number
// stays as it is.
TEST(AiSmallOps, CeilRoundsUpFractionsOnly) {
    EXPECT_EQ(FixedCeil(FixedPos::FromDouble(2.25)), FixedPos::FromInt(3));
    EXPECT_EQ(FixedCeil(FixedPos::FromInt(2)), FixedPos::FromInt(2));
    EXPECT_EQ(FixedCeil(FixedPos::FromDouble(-2.25)), FixedPos::FromInt(-2));
    EXPECT_EQ(FixedMulFloat(FixedPos::FromInt(8), 0.25f), FixedPos::FromInt(2));
}

TEST(AiSmallOps, PointsOnTheMapExcludeTheFarEdge) {
    // MapSize is a global, so it goes back to 0 at the end. With 100, coordinates 0 to 99 are
    // inside, and raw -1 is the smallest step below zero.
    MapSize = 100;
    EXPECT_TRUE(IsPointOnMap(FixedVec2::FromInts(0, 99)));
    EXPECT_FALSE(IsPointOnMap(FixedVec2::FromInts(100, 5)));
    EXPECT_FALSE(IsPointOnMap(FixedVec2{FixedPos::FromRaw(-1), FixedPos{}}));
    MapSize = 0;
}

TEST(AiSmallOps, HeadingsFromUp) {
    struct Case {
        FixedVec2 facing;
        double degrees;
    };
    // Up is negative y, and the angle grows through negative x. The last two rows show that the
    // vector's length does not matter.
    const Case cases[] = {
        {FixedVec2::FromInts(0, -1), 0.0},  {FixedVec2::FromInts(-1, 0), 90.0},
        {FixedVec2::FromInts(0, 1), 180.0}, {FixedVec2::FromInts(1, 0), 270.0},
        {FixedVec2::FromInts(0, -2), 0.0},  {FixedVec2::FromInts(0, 3), 180.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FixedPos::ToDouble(DirectionToDegrees(c.facing)), c.degrees, 1e-4) << c.degrees;
    }
}

} // namespace
