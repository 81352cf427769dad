#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/MarchGeometry.h"
#include "tests/game/units/MapFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace unittest {
namespace {

class UnitMarchTest : public MapFixture {
protected:
    // A regiment at (1500, 1500) facing +y with its destination set.
    RecordingUnit* Marching(FixedVec2 to, int men = 60) {
        RecordingUnit* unit = Regiment(RowAt(1500, 1500, men));
        unit->m_destination = FixedPose{to, FixedVec2::FromInts(0, 1)};
        unit->ChangeState(1, 0);
        return unit;
    }
    static double Yards(FixedPos units) {
        return FixedPos::ToDouble(units) / FixedPos::ToDouble(UnitsPerYard);
    }
};

TEST_F(UnitMarchTest, TwoHundredYardsOnFlatGroundEndFormedWithEveryFigureOnItsSlot) {
    RecordingUnit* unit = Marching(FixedVec2::FromInts(1500, 1900));
    const int used = MarchUntilHalted(*unit, 360 * 600);
    ASSERT_EQ(unit->m_state, 1) << "after " << used << " ticks";
    EXPECT_TRUE(unit->m_flags & kWorkFormed);
    EXPECT_EQ(unit->Location(), FixedVec2::FromInts(1500, 1900));
    const FormationDef* formation = unit->EffectiveFormation();
    ASSERT_NE(formation, nullptr);
    std::vector<FixedPose> slots(static_cast<size_t>(unit->m_figureCount));
    slots[0] = unit->m_destination;
    for (int i = 1; i < unit->m_figureCount; ++i) {
        const FixedPose& anchor = slots[static_cast<size_t>(formation->AnchorSlot(i))];
        slots[static_cast<size_t>(i)] = {formation->SlotPosition(i, anchor, {}, {}, MapSize),
                                         unit->m_destination.facing};
        const FixedVec2 at = unit->m_men[static_cast<size_t>(i)].pose.position;
        EXPECT_LT(
            FixedPos::ToDouble(FixedVec2::Distance(at, slots[static_cast<size_t>(i)].position)),
            1.0)
            << "figure " << i;
    }
}

// A brigade whose front is never clear.
class BlockedFront : public CUnitBrig {
public:
    bool CheckFrontClear(CUnit*) override { return false; }
};

TEST_F(UnitMarchTest, SpeedFollowsGroundFormationAndState) {
    // Near the destination the regiment keeps its line.
    RecordingUnit* unit = Marching(FixedVec2::FromInts(1500, 1600));
    const FixedPos base = FixedPos::FromInt(100);
    const auto speed = [&](double terrain, int ticks = 360) {
        TheMap.brushes[kGrass]->speedMod = FixedPos::FromDouble(terrain);
        unit->m_cell = TheMap.brushes[kGrass].get();
        FixedPos out;
        unit->MoveSpeed(out, base, ticks, false);
        return FixedPos::ToDouble(out);
    };
    const double formation = FixedPos::ToDouble(unit->EffectiveFormation()->speedModifier);
    // Terrain and formation summing to -0.9 keep 0.2 of the base speed.
    EXPECT_NEAR(speed(-0.9 - formation), 20.0, 1e-6);
    // Impassable ground has no floor but the minimum of 10 holds.
    EXPECT_NEAR(speed(-1.5 - formation), 10.0, 1e-6);
    EXPECT_NEAR(speed(0.0 - formation, 36), 10.0, 1e-6);
    unit->m_state = 12;
    EXPECT_NEAR(speed(0.0), 200.0, 1e-6);
    unit->m_state = 0;
    // Following way points behind a superior whose front is not clear.
    BlockedFront brigade;
    unit->m_superior = &brigade;
    unit->m_waypoints.push_back(FixedVec2::FromInts(1500, 1600));
    EXPECT_NEAR(speed(0.0 - formation), 25.0, 1e-6);
    unit->m_unitFlags |= kUnitDetached;
    EXPECT_NEAR(speed(0.0 - formation), 100.0, 1e-6);
    unit->m_superior = nullptr;
}

// The flank decision for a target at an angle from the lead's facing.
struct TurnCase {
    double degrees;
    bool enemies;
    bool flank;
    bool countermarch;
};

// Turns a hair under 92 degrees stand for 92: the fixed-point bearing of a
// point turned by exactly 92 comes out a few millionths above it.
TEST_F(UnitMarchTest, TurnsMarchByTheFlankOrCountermarch) {
    const TurnCase cases[] = {
        {91, true, true, false},     {91, false, false, false}, {91.999, false, false, false},
        {92.001, true, false, true}, {93, false, false, true},  {269, true, true, false},
        {180, false, false, true},   {20, true, false, false},
    };
    for (const TurnCase& c : cases) {
        // Within 100 yards the regiment keeps its line, whose wings pair up.
        RecordingUnit* unit = Marching(FixedVec2::FromInts(1500, 1650));
        unit->m_destination.facing = {};
        if (c.enemies)
            unit->m_enemiesSeen.Add(99, FixedPos::FromInt(100));
        FixedVec2 dir = unit->m_men[0].pose.facing;
        FixedVec2::RotateDeg(dir, FixedPos::FromDouble(c.degrees), true);
        const FixedVec2 target = unit->Location() + FixedVec2::Scaled(dir, FixedPos::FromInt(150));
        unit->m_destination.position = target;
        const double seen =
            FixedPos::ToDouble(BearingTo(unit->m_men[0].pose.facing, unit->Location(), target));
        const FixedVec2 secondBefore = unit->m_men[2].pose.position;
        const bool set = unit->FlankDecision(target, false);
        EXPECT_EQ((unit->m_unitFlags & kUnitFlankMarch) != 0, c.flank) << c.degrees << " " << seen;
        EXPECT_EQ(set, c.flank) << c.degrees;
        EXPECT_EQ(unit->m_men[2].pose.position != secondBefore, c.countermarch) << c.degrees;
    }
}

TEST_F(UnitMarchTest, AWayPointWithinOneUnitGivesWayToTheDestinationAtOnce) {
    RecordingUnit* unit = Marching(FixedVec2::FromInts(1500, 1900));
    unit->m_waypoints.push_back(unit->Location() + FixedVec2{FixedPos::FromDouble(0.9), {}});
    unit->MoveStep(10);
    EXPECT_TRUE(unit->m_waypoints.empty());
    EXPECT_GT(unit->Location().y, FixedPos::FromInt(1500));
    EXPECT_EQ(unit->Location().x, FixedPos::FromInt(1500));
}

TEST_F(UnitMarchTest, AFigureSlidesAlongTheWallItWouldCross) {
    RecordingUnit* unit = Marching(FixedVec2::FromInts(1500, 1900));
    ManRecord& figure = unit->m_men[1];
    // Heading into the building's west wall at a slant, mostly northward.
    figure.pose = {FixedVec2::FromInts(2995, 3100), FixedVec2::FromInts(0, 1)};
    FixedVec2::RotateDeg(figure.pose.facing, FixedPos::FromInt(30), false);
    unit->StepFigure(1, nullptr, nullptr, FixedPos::FromInt(20));
    const auto near = [](FixedVec2 a, double x, double y) {
        return std::abs(FixedPos::ToDouble(a.x) - x) < 1e-3 &&
               std::abs(FixedPos::ToDouble(a.y) - y) < 1e-3;
    };
    EXPECT_TRUE(near(figure.stepVector, 0, 1));
    EXPECT_TRUE(near(figure.pose.position, 2995, 3120));
    // The next step keeps the slide direction.
    unit->StepFigure(1, nullptr, nullptr, FixedPos::FromInt(5));
    EXPECT_TRUE(near(figure.pose.position, 2995, 3125));
}

TEST_F(UnitMarchTest, ASlotInAFortTheUnitMayNotUseBlocksTheMarch) {
    // The enemy holds the fort; the regiment halts with part of its line on it.
    TheMap.brushes[kFort]->holdingSide = 2;
    TheMap.brushes[kFort]->garrisonMen = 100;
    RecordingUnit* unit = Marching(FixedVec2::FromInts(2200, 4960));
    unit->m_men[0].pose.position = FixedVec2::FromInts(2200, 4900);
    unit->m_men[0].pose.facing = FixedVec2::FromInts(0, 1);
    unit->m_destination.facing = FixedVec2::FromInts(-1, 0);
    for (int t = 0; t < 360 * 60 && unit->m_blockedTicks == 0; t += 10)
        unit->UpdateMove(10);
    ASSERT_EQ(unit->m_blockedTicks, 1080);
    EXPECT_EQ(unit->m_state, 0);
    const FixedPos ahead = FixedVec2::Distance(unit->Location(), unit->m_destination.position);
    EXPECT_NEAR(Yards(ahead), 20.0, 0.01);
}

TEST_F(UnitMarchTest, WheelArcPointTable) {
    const auto arc = [](int fx, int fy, int ax, int ay, int sx, int sy, double r) {
        return FixedPos::ToDouble(
            CUnit::WheelArcPoint(FixedVec2::FromInts(fx, fy), FixedVec2::FromInts(ax, ay),
                                 FixedVec2::FromInts(sx, sy), FixedPos::FromDouble(r)));
    };
    // Toward the slot at 45 degrees off the anchor 10 away: the nearer point 8
    // from the anchor lies 3.33 along.
    EXPECT_NEAR(arc(0, 0, 0, 10, 10, 10, 8.0), 7.0711 - std::sqrt(64 - 50.0), 1e-3);
    // Degenerate cases fall back to a - r.
    EXPECT_NEAR(arc(0, 0, 0, 10, 0, 10, 4.0), 6.0, 1e-6);   // slot on the anchor
    EXPECT_NEAR(arc(0, 0, 0, 10, 10, 0, 5.0), 5.0, 1e-6);   // arcsine argument 2
    EXPECT_NEAR(arc(0, 0, 0, 10, 0, 20, 4.0), 6.0, 1e-3);   // sin(theta) 0
    EXPECT_NEAR(arc(0, 0, 0, 10, 10, 10, 0.0), 10.0, 1e-6); // no depth
    EXPECT_NEAR(arc(0, 0, 0, 10, 10, 10, -2.0), 12.0, 1e-6);
}

TEST_F(UnitMarchTest, FiguresPastTheRecordsAreNeverTouched) {
    RecordingUnit* unit = Marching(FixedVec2::FromInts(1500, 1900));
    unit->m_figureCount = static_cast<int16_t>(unit->m_figureSlots + 5);
    const size_t records = unit->m_men.size();
    unit->MoveStep(10);
    unit->StepFigure(unit->m_figureSlots, nullptr, nullptr, FixedPos::FromInt(5));
    EXPECT_EQ(unit->m_men.size(), records);
}

} // namespace
} // namespace unittest
