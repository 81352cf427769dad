/*
 * Checks how a fort counts the men in it and deals them out over its two firing lines. Regiments
 * are set up inside the fort and the garrison is rebalanced; the tests then read the fort's
 * totals, the ids listed on each line and the line number held by each figure. These three records
 * must agree as units are refused, lose men or leave. The lines hold 120 and 80 men, and both are
 * filled in the same proportion.
 */
#include "game/app/shared/GameApp.h"
#include "game/units/UnitForts.h"
#include "game/units/UnitPlacement.h"
#include "tests/game/units/MapFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

// Fort lines are global, indexed by slot, while the men placed on them are recorded in each unit's
// figures.
class FortOccupancyTest : public MapFixture {
protected:
    MapBrush& Fort() { return *TheMap.brushes[kFort]; }
    static FortLine& Line(int slot) { return FortLines[static_cast<size_t>(slot)]; }
    // A regiment standing in the fort (it mans it as it is set up).
    RecordingUnit* Garrison(int men, int side = 1, int company = 1) {
        const std::string key = std::to_string(side) + ",1,1,1,1," + std::to_string(company);
        OobRow row = RowAt(2200, 5200, men, key);
        // The side in the key and the flag must both change for a regiment of another side.
        if (side != 1)
            row.flag = "FLAG_SIDE2";
        RecordingUnit* unit = Regiment(row);
        // Figures are formed by hand after the set-up; man the fort again.
        RebalanceFortGarrison(Fort());
        return unit;
    }
    // Adds up men and not figures, since a figure stands for several men.
    static int Placed(const CUnit& unit, int slot) {
        int men = 0;
        for (const ManRecord& figure : unit.m_men)
            men += figure.fortSlot == slot ? figure.men : 0;
        return men;
    }
};

TEST_F(FortOccupancyTest, AGarrisonIsDealtOutOverTheLines) {
    RecordingUnit* unit = Garrison(60);
    ASSERT_TRUE(unit->m_flags & kWorkHoldingFort);
    EXPECT_EQ(Fort().holdingSide, 1);
    EXPECT_EQ(Fort().garrisonMen, 60);
    EXPECT_EQ(unit->m_cell, &Fort());
    // Fill 60 / 200: 36 men on the first line, 24 on the second.
    EXPECT_EQ(Placed(*unit, 0), 36);
    EXPECT_EQ(Placed(*unit, 1), 24);
    EXPECT_EQ(unit->m_fortMen, 60);
    EXPECT_EQ(Line(0).garrison[0], unit->m_id);
    EXPECT_EQ(Line(1).garrison[0], unit->m_id);
    // The first line's figures stand side by side from its first end.
    const FixedPos step = FixedPos::DivInt(FixedPos::FromInt(400), 6);
    // Figure 0 is left out because it is a single man outside the dealt figures.
    for (int i = 1; i <= 6; ++i) {
        const ManRecord& figure = unit->m_men[static_cast<size_t>(i)];
        EXPECT_EQ(figure.fortSlot, 0);
        const FixedPos along = FixedPos::MulInt(step, i - 1);
        EXPECT_NEAR(FixedPos::ToDouble(figure.pose.position.x - FixedPos::FromInt(2000)),
                    FixedPos::ToDouble(along), 1e-3);
        EXPECT_EQ(figure.pose.position.y, FixedPos::FromInt(5000));
        EXPECT_EQ(figure.pose.facing, FixedVec2::FromInts(0, -1));
    }
    EXPECT_EQ(unit->ManCover(1), FortLineCover(0, Fort()));
    EXPECT_EQ(unit->CoverValue(), 100);
    unit->DamageFort(1, 30);
    EXPECT_EQ(Line(0).damage, 30);
    EXPECT_NEAR(unit->ManCover(1), 80 * 70 / 100, 1);
}

TEST_F(FortOccupancyTest, AManLostInTheFortIsRecountedFromTheGarrison) {
    RecordingUnit* unit = Garrison(60);
    ASSERT_TRUE(unit->KillMan(1, -1, FixedPos{}));
    EXPECT_EQ(Fort().garrisonMen, 59);
    EXPECT_EQ(unit->m_fortMen, 59);
}

TEST_F(FortOccupancyTest, EntryIsRefusedWhileAnotherSideHoldsIt) {
    Garrison(60, 2);
    EXPECT_EQ(Fort().holdingSide, 2);
    RecordingUnit* unit = Regiment(RowAt(2100, 5100, 60));
    EXPECT_FALSE(unit->m_flags & kWorkHoldingFort);
    // Asking again directly is refused as well and leaves the holder and the count as they were.
    EXPECT_FALSE(UpdateFortOccupancy(Fort(), 1, unit->m_id, true));
    EXPECT_EQ(Fort().holdingSide, 2);
    EXPECT_EQ(Fort().garrisonMen, 60);
}

TEST_F(FortOccupancyTest, ThreeHundredMenFillACapacityOfTwoHundred) {
    RecordingUnit* unit = Garrison(300);
    // The count takes in the whole regiment, but the fill stops at full, so 96 men have no place
    // on a line.
    EXPECT_EQ(Fort().garrisonMen, 300);
    // Whole figures: the second line takes the figure that reaches its 80.
    EXPECT_EQ(Placed(*unit, 0), 120);
    // Fourteen figures of six make 84, since 13 would leave the line at 78.
    EXPECT_EQ(Placed(*unit, 1), 84);
    EXPECT_EQ(unit->m_fortMen, 204);
    // No figure stands past the end of its line.
    for (const ManRecord& figure : unit->m_men) {
        if (figure.fortSlot == 0) {
            EXPECT_LE(figure.pose.position.x, FixedPos::FromInt(2400));
        }
    }
}

TEST_F(FortOccupancyTest, TwoUnitsShareALineAndRebalanceAfterALeave) {
    // The units need different company numbers in their keys to exist side by side.
    RecordingUnit* first = Garrison(96, 1, 1);
    RecordingUnit* second = Garrison(96, 1, 2);
    EXPECT_EQ(Fort().garrisonMen, 192);
    // Fill 192 / 200: 115 men on line 0 (96 and 19, in whole figures 24),
    // 76 on line 1.
    EXPECT_EQ(Placed(*first, 0), 96);
    EXPECT_EQ(Placed(*second, 0), 24);
    EXPECT_EQ(Placed(*second, 1), 72);
    EXPECT_EQ(Line(0).garrison[0], first->m_id);
    EXPECT_EQ(Line(0).garrison[1], second->m_id);
    EXPECT_EQ(Line(1).garrison[0], second->m_id);
    LeaveFort(*first);
    EXPECT_FALSE(first->m_flags & kWorkHoldingFort);
    EXPECT_EQ(Fort().garrisonMen, 96);
    // The second unit moves up to the first place of the line, and -1 marks the place left empty.
    EXPECT_EQ(Line(0).garrison[0], second->m_id);
    EXPECT_EQ(Line(0).garrison[1], -1);
    EXPECT_EQ(FindFortByUnit(first->m_id), nullptr);
}

TEST_F(FortOccupancyTest, ACommanderStaysOutsideTheGarrison) {
    Garrison(60);
    OobRow row = RowAt(2300, 5300, 10, "1,1,1,1,1,0");
    row.unitClass = "BRIGADEHQ";
    row.formation = "Headquarters Staff";
    CUnit* brigade = Build({row.Text()});
    ASSERT_TRUE(brigade->IsCommander());
    // The flag is set by hand so that the update sees a commander who claims to hold the fort.
    brigade->m_flags |= kWorkHoldingFort;
    EXPECT_TRUE(UpdateFortOccupancy(Fort(), 1, brigade->m_id, true));
    EXPECT_EQ(Fort().garrisonMen, 60);
    // He is tied to the fort's cell, though he adds no men to the count and no line lists him.
    EXPECT_EQ(brigade->m_cell, &Fort());
    for (int slot = 0; slot < 2; ++slot)
        for (const int32_t id : Line(slot).garrison)
            EXPECT_NE(id, brigade->m_id);
}

TEST_F(FortOccupancyTest, ManFortWithNoMenEmptiesTheLines) {
    RecordingUnit* unit = Garrison(60);
    FixedPose start{Line(0).end1, Line(0).dir};
    // Manning with no men still succeeds, because the unit does hold the fort.
    EXPECT_TRUE(unit->ManFort(0, start, FixedPos::FromInt(10), Line(0).facing, Fort(), 0));
    EXPECT_EQ(unit->m_fortMen, 0);
    EXPECT_EQ(unit->m_men[0].men, 1);
    int men = 0;
    for (const ManRecord& figure : unit->m_men) {
        // 255 marks a figure that stands on no line.
        EXPECT_EQ(figure.fortSlot, 255);
        men += figure.men;
    }
    // Taking the men off the lines loses none: ten figures of six and the single man of figure 0
    // make 61, in 11 figures.
    EXPECT_EQ(men, 61);
    EXPECT_EQ(unit->m_figureCount, 11);
    EXPECT_EQ(unit->m_men[1].men, App.infantryMenPerFigure);
    // A unit holding no fort mans nothing.
    unit->m_flags &= ~kWorkHoldingFort;
    EXPECT_FALSE(unit->ManFort(10, start, FixedPos::FromInt(10), Line(0).facing, Fort(), 0));
}

TEST_F(FortOccupancyTest, ManningInTheFiringStateJoinsTheFireCycle) {
    RecordingUnit* unit = Garrison(60);
    unit->m_state = 4;
    unit->m_reloadTicks = 720;
    RebalanceFortGarrison(Fort());
    for (int i = 1; i < unit->m_figureCount; ++i) {
        const ManRecord& figure = unit->m_men[static_cast<size_t>(i)];
        EXPECT_TRUE(figure.state == 2 || figure.state == 3) << i;
        // A figure is in state 3 exactly when at least half of the unit's 720 reload ticks remain
        // to it; otherwise it is in state 2.
        EXPECT_EQ(figure.state == 3, figure.reloadTicks >= 360) << i;
    }
}

TEST_F(FortOccupancyTest, UnsoundInputIsHeldSafe) {
    RecordingUnit* unit = Garrison(60);
    // Men per figure below 1 counts as 1: every line still has a step.
    App.infantryMenPerFigure = 0;
    RebalanceFortGarrison(Fort());
    EXPECT_EQ(Placed(*unit, 0), 36);
    // The setting is shared by the application, so it is put back before the next regiment is
    // formed.
    App.infantryMenPerFigure = 6;
    // Leaving without a fort changes nothing.
    RecordingUnit* outside = Regiment(RowAt(1500, 1500, 60));
    // The flag is set without a fort behind it: leaving must clear it and take no men from the
    // real garrison.
    outside->m_flags |= kWorkHoldingFort;
    LeaveFort(*outside);
    EXPECT_EQ(Fort().garrisonMen, 60);
    EXPECT_FALSE(outside->m_flags & kWorkHoldingFort);
    // Nor does an occupancy update for a unit no line lists.
    const int32_t fortMen = unit->m_fortMen;
    // A count of -1 cannot come from counting men, so finding it unchanged proves that no recount
    // took place.
    unit->m_fortMen = -1;
    EXPECT_TRUE(UpdateFortOccupancy(Fort(), 1, outside->m_id, false));
    EXPECT_EQ(unit->m_fortMen, -1) << "no recount";
    unit->m_fortMen = fortMen;
    // Capacity 0: fill 0, the men counted but none placed.
    Fort().capacity = 0;
    // The fill is men divided by capacity, so a capacity of 0 needs a result of its own.
    RebalanceFortGarrison(Fort());
    EXPECT_EQ(Fort().garrisonMen, 60);
    EXPECT_EQ(Placed(*unit, 0) + Placed(*unit, 1), 0);
}

} // namespace
} // namespace unittest
