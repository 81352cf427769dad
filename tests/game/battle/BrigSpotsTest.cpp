// Spots a headquarters finds beside a unit: the nearer side first, out to
// 300 yards, never on ground the unit may not take.
#include "game/units/CUnitBrig.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/UnitPlacement.h"
#include "tests/game/units/MapFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace unittest {
namespace {

// Checks the ground a headquarters picks for a unit: beside a given unit, beside the nearest one
// holding an enemy, or ahead of a target. Spots are opened and closed by painting single map
// cells, and the expected point is worked out from the reference unit's formation anchor.
// PlaceUnitInLine is checked against SpotBeside and SpotAhead against FindOpenSpotNear, so those
// tests follow any change in the helpers they compare with.
class BrigSpots : public MapFixture {
protected:
    // Turns a map position into the cell that holds it by whole division, so the entire cell
    // changes and not just the point.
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
    // These are the four steps tried on each side. With all eight cells closed there is no answer,
    // and opening only the outermost one on the right shows that the search reaches it.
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
    // Now the 75 yard spots on both sides are open, so only the unit's new position on the left
    // can decide between them.
    Block(left(75), kGrass);
    MoveTo(*unit, left(400));
    ASSERT_TRUE(CUnitBrig::SpotBeside(*reference, *unit, out));
    EXPECT_EQ(out, left(75));
}

TEST_F(BrigSpots, AUnitIsPlacedBesideTheNearestHolderEqualDistancesInListOrder) {
    auto made = std::make_unique<CUnitBrig>();
    // The list takes ownership of the headquarters, so the test goes on with the pointer looked up
    // by id.
    auto* hq = static_cast<CUnitBrig*>(TheUnitList.GetUnit(TheUnitList.AddUnit(std::move(made))));
    CUnit* unit = Regiment(RowAt(1500, 1500));
    CUnit* west = Regiment(RowAt(1000, 2500));
    CUnit* east = Regiment(RowAt(2000, 2500));
    CUnit* gone = Regiment(RowAt(1500, 1800));
    CUnit* enemy = Regiment(RowAt(1500, 4000, 60, "2,1,1,1,1,1"));
    for (CUnit* holder : {west, east, gone})
        holder->m_enemiesSeen.Add(enemy->m_id, FixedPos::FromInt(1000));
    // This regiment is only 300 units away and comes first in the list, yet it must be passed over
    // because it is eliminated.
    gone->m_unitFlags |= kUnitEliminated;
    FixedVec2 out, beside;
    // West and east are equally far from the unit, each 500 across and 1000 along. Swapping their
    // order must therefore swap the answer.
    for (CUnit* first : {west, east}) {
        hq->m_subordinates = {gone, first, first == west ? east : west};
        ASSERT_TRUE(hq->PlaceUnitInLine(*unit, out));
        ASSERT_TRUE(CUnitBrig::SpotBeside(*first, *unit, beside));
        EXPECT_EQ(out, beside);
    }
    hq->m_subordinates = {gone};
    EXPECT_FALSE(hq->PlaceUnitInLine(*unit, out));
}

TEST_F(BrigSpots, ASpotAheadOfTheTargetIsInTheShootersRangeOrTheNearestOpenSpot) {
    CUnit* target = Regiment(RowAt(1500, 4500, 60, "2,1,1,1,1,1"));
    CUnit* shooter = Regiment(RowAt(1500, 1500));
    FixedPos range;
    shooter->FireRange(range);
    FixedVec2 towardShooter = shooter->Location() - target->FormationAnchor().position;
    FixedVec2::Normalize(towardShooter);
    // The spot lies on the line from target to shooter, 20 yards inside the shooter's range.
    const FixedVec2 spot = target->FormationAnchor().position +
                           FixedVec2::Scaled(towardShooter, range - YardsToUnits(20));
    FixedVec2 out;
    ASSERT_TRUE(CUnitBrig::SpotAhead(*target, *shooter, *shooter, out));
    EXPECT_EQ(out, spot);
    Block(spot);
    FixedVec2 open;
    // The fallback search starts from the closed spot and faces back toward the target, hence the
    // negated direction.
    ASSERT_TRUE(FindOpenSpotNear({spot, -towardShooter}, *shooter, open, true));
    ASSERT_TRUE(CUnitBrig::SpotAhead(*target, *shooter, *shooter, out));
    EXPECT_EQ(out, open);
    EXPECT_NE(out, spot);
}

} // namespace
} // namespace unittest
