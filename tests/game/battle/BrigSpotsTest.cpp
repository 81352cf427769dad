// Spots a headquarters finds beside a unit: the nearer side first, out to
// 300 yards, never on ground the unit may not take.
#include "game/battle/CUnitBrig.h"
#include "game/units/ManoeuvreOps.h"
#include "tests/game/units/MapFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

class BrigSpots : public MapFixture {
protected:
    static void Block(FixedVec2 at, uint8_t brush = kBand) {
        SetBrush(static_cast<int>(FixedPos::ToInt(at.x) / kCellSize),
                 static_cast<int>(FixedPos::ToInt(at.y) / kCellSize), brush);
    }
    static void MoveTo(CUnit& unit, FixedVec2 to) {
        const FixedVec2 shift = to - unit.Location();
        for (ManRecord& figure : unit.m_men)
            figure.pose.position = figure.pose.position + shift;
    }
};

TEST_F(BrigSpots, SpotsBesideAUnitGoOutTo300YardsNearerSideFirst) {
    CUnit* reference = Regiment(RowAt(1500, 2500));
    CUnit* unit = Regiment(RowAt(1500, 1500));
    const FixedPose anchor = reference->FormationAnchor();
    auto left = [&](int yards) { return FixedPose::PointLeft(anchor, YardsToUnits(yards)); };
    auto right = [&](int yards) { return FixedPose::PointRight(anchor, YardsToUnits(yards)); };
    FixedVec2 out;
    for (const int yards : {75, 150, 225, 300}) {
        Block(left(yards));
        Block(right(yards));
    }
    EXPECT_FALSE(CUnitBrig::SpotBeside(*reference, *unit, out));
    Block(right(300), kGrass);
    ASSERT_TRUE(CUnitBrig::SpotBeside(*reference, *unit, out));
    EXPECT_EQ(out, right(300));
    // Everything open: the side nearer the unit first.
    for (const int yards : {75, 150, 225})
        Block(right(yards), kGrass);
    MoveTo(*unit, right(400));
    ASSERT_TRUE(CUnitBrig::SpotBeside(*reference, *unit, out));
    EXPECT_EQ(out, right(75));
    Block(left(75), kGrass);
    MoveTo(*unit, left(400));
    ASSERT_TRUE(CUnitBrig::SpotBeside(*reference, *unit, out));
    EXPECT_EQ(out, left(75));
}

} // namespace
} // namespace unittest
