// Manoeuvres: retreat and surrender, fall back and advance, charge, the
// wheels, about face, flank marches, cover, the advance point and the
// alternate class.
#include "game/foundation/log/SyncLog.h"
#include "game/map/BattleMap.h"
#include "game/map/MapTypes.h"
#include "game/units/FormationTable.h"
#include "tests/game/units/OrdersFixture.h"
#include "tests/support/LogCount.h"

#include <cmath>

namespace unittest {
namespace {

// Gives single orders to a standing regiment at (4000, 4000) and reads back the state,
// destination, facing and figure flags they leave. No time step runs, so a check shows what the
// order itself sets, not the march that follows. Distances in orders are yards while positions are
// map units, two to the yard. Run and ExecuteCommand also return true for orders that are
// declined, so the unit's state or destination has to show whether anything happened. The enemy
// placed by SetUp counts only in tests that call Sight.
class UnitManoeuvreTest : public OrdersFixture {
protected:
    void SetUp() override {
        OrdersFixture::SetUp();
        unit = Regiment(1, 1, 60, 4000, 4000);
        enemy = Regiment(2, 1, 60, 4000, 4100);
        unit->ChangeState(1, 1);
    }
    // Returns a reference into the drill table shared through App, not a copy, so a test that
    // writes to it must put the old value back.
    FormationDef& Line() {
        return App.drills->formations[static_cast<size_t>(App.drills->IdByName("Line"))];
    }

    CUnit* unit = nullptr;
    CUnit* enemy = nullptr;
};

TEST_F(UnitManoeuvreTest, ARetreatNearTheWestEdgeHeadsEast) {
    CUnit* edge = Regiment(1, 2, 60, 50, 4000);
    // Straight away from this enemy would be west, off the map only 50 units on. The retreat has
    // to turn to the east instead, with y unchanged.
    Sight(*edge, *enemy, 100);
    EXPECT_TRUE(Run(*edge, order::kRetreat));
    EXPECT_GT(edge->m_destination.position.x, FixedPos::FromInt(50));
    EXPECT_EQ(edge->m_destination.position.y, FixedPos::FromInt(4000));
    EXPECT_EQ(edge->m_state, 10);
    EXPECT_EQ(edge->m_men[0].state, 5);
    EXPECT_EQ(edge->m_fleeCountdown, 3600);
}

TEST_F(UnitManoeuvreTest, ARetreatGoesAHundredYardsAtBestMoraleAndFurtherBelow) {
    Sight(*unit, *enemy, 100);
    for (int below = 0; below < 3; ++below) {
        // The previous pass left the unit fleeing with its lead turned about, so state and facing
        // are reset. The position needs no reset, as a retreat only sets the destination.
        unit->ChangeState(1, 1);
        unit->m_men[0].pose.facing = FixedVec2::FromInts(0, 1);
        SetMorale(*unit, TopMorale() - below);
        ASSERT_TRUE(unit->Retreat(0));
        const double yards = 100 + 25 * below;
        const FixedVec2 away = FixedVec2::FromInts(4000, 4000) - unit->m_destination.position;
        // Each morale level below the top adds 25 yards: one level down gives 125 yards, or 250
        // units, and a destination near (4000, 3750).
        EXPECT_TRUE(Near(away.y, yards * 2, 0.5)) << below;
        EXPECT_TRUE(Near(away.x, 0, 0.5)) << "straight away from the enemy";
        EXPECT_TRUE(NearVec(unit->m_men[0].pose.facing, FixedVec2::FromInts(0, -1)));
    }
}

TEST_F(UnitManoeuvreTest, ASurroundedUnitSurrendersInsteadOfRetreating) {
    // Number 1 on side 2 is already taken by the enemy from SetUp.
    int index = 2;
    for (const auto& [dx, dy] : {std::pair{0, 100}, {100, 0}, {0, -100}, {-100, 0}}) {
        CUnit* around = Regiment(2, index++, 60, 4000 + dx, 4000 + dy);
        Sight(*unit, *around, 100);
    }
    // With an enemy on all four sides there is no way out, so the order marks the unit as
    // eliminated rather than sending it into state 10.
    EXPECT_TRUE(Run(*unit, order::kRetreat));
    EXPECT_TRUE(unit->m_unitFlags & kUnitEliminated);
    EXPECT_NE(unit->m_state, 10);
}

TEST_F(UnitManoeuvreTest, ARetreatWithoutEnemiesInReachDoesNothing) {
    // The enemy stands 100 units away but was never sighted, so Retreat finds nothing to flee
    // from, returns false and leaves the state alone.
    EXPECT_FALSE(unit->Retreat(1));
    EXPECT_EQ(unit->m_state, 1);
}

TEST_F(UnitManoeuvreTest, FallBackAndAdvanceDrawPerFigureAndMoveByTheirDistances) {
    FixedRandomMode = 0;
    Sight(*unit, *enemy, 100);
    StartTrail();
    EXPECT_TRUE(Run(*unit, order::kFallBack));
    EXPECT_EQ(unit->m_state, 9);
    // Falling back covers 75 yards, or 150 units, with the figures marked as reversed.
    EXPECT_EQ(unit->m_destination.position, FixedVec2::FromInts(4000, 3850));
    EXPECT_TRUE(unit->m_men[0].flags & kManReversed);
    unit->ChangeState(1, 1);
    // Clears the reversal left by the fall back, so that the advance starts from a line facing the
    // enemy again.
    for (ManRecord& man : unit->m_men) {
        man.flags = 0;
        man.pose.facing = FixedVec2::FromInts(0, 1);
    }
    EXPECT_TRUE(Run(*unit, order::kAdvance));
    EXPECT_EQ(unit->m_state, 11);
    // The 15 yards of the advance count from the lead at y 4000, not from the destination at 3850
    // that the fall back had set.
    EXPECT_EQ(unit->m_destination.position, FixedVec2::FromInts(4000, 4030));
    const std::string trail = Trail();
    MpLogOpen(false);
    // Figure 0 is the lead and is left out: over both orders each of the two draws must be traced
    // once per follower. More or fewer draws would shift the random sequence for everything after
    // them.
    const int followers = unit->m_figureCount - 1;
    EXPECT_EQ(logcount::CountIn(trail, ",RAND,110,"), followers);
    EXPECT_EQ(logcount::CountIn(trail, ",RAND,111,"), followers);
}

TEST_F(UnitManoeuvreTest, FallBackNeedsAnEngagedUnitInAFiringFormation) {
    EXPECT_TRUE(Run(*unit, order::kFallBack));
    EXPECT_EQ(unit->m_state, 1) << "not engaged";
}

TEST_F(UnitManoeuvreTest, AChargeNeedsAFatigueLevelAboveFour) {
    Sight(*unit, *enemy, 100);
    // The limit is strict: level 4 leaves the unit standing, while level 5 starts the charge and
    // takes the sighted enemy as melee target.
    unit->m_attrLevel[kAttrFatigue] = 4;
    EXPECT_TRUE(Run(*unit, order::kCharge));
    EXPECT_EQ(unit->m_state, 1);
    unit->m_attrLevel[kAttrFatigue] = 5;
    EXPECT_TRUE(Run(*unit, order::kCharge));
    EXPECT_EQ(unit->m_state, 6);
    EXPECT_EQ(unit->m_meleeTarget, enemy);
}

TEST_F(UnitManoeuvreTest, AWheelOfZeroDegreesTurnsElevenAndAQuarter) {
    const double s = std::sin(11.25 * M_PI / 180), c = std::cos(11.25 * M_PI / 180);
    for (const auto& [code, sign] :
         {std::pair{order::kWheelLeft, -1.0}, {order::kWheelRight, 1.0}}) {
        unit->ChangeState(1, 1);
        unit->m_destination.facing = FixedVec2::FromInts(0, 1);
        // Reversed flags from the left wheel would otherwise carry over into the check of the
        // right wheel.
        for (ManRecord& man : unit->m_men)
            man.flags = 0;
        unit->m_men[0].state = 1;
        EXPECT_TRUE(Run(*unit, code));
        // A left wheel from (0, 1) ends at about (-0.195, 0.981); a right wheel gives the same
        // with x positive.
        EXPECT_TRUE(Near(unit->m_destination.facing.x, sign * s, 0.001)) << code;
        EXPECT_TRUE(Near(unit->m_destination.facing.y, c, 0.001)) << code;
        EXPECT_EQ(unit->m_state, 0);
        const char side = code == order::kWheelLeft ? 'L' : 'R';
        // Only the wing on the side of the turn faces about: it steps back while the other wing
        // goes forward.
        for (int i = 1; i < unit->m_figureCount; ++i)
            EXPECT_EQ((unit->m_men[static_cast<size_t>(i)].flags & kManReversed) != 0,
                      Line().SideLetter(i) == side)
                << i;
    }
}

TEST_F(UnitManoeuvreTest, AnInPlaceWheelSwingsTheLeadAboutItsPivot) {
    int pivot = 0;
    // Keeps the last match, so the pivot is the highest-numbered figure whose slot direction is
    // 'L'. Zero would mean the lead itself, which the assertion below rules out.
    for (int i = 1; i < unit->m_figureCount; ++i)
        if (Line().SlotDirection(i) == 'L')
            pivot = i;
    ASSERT_GT(pivot, 0);
    const FixedVec2 at = unit->m_men[static_cast<size_t>(pivot)].pose.position;
    const FixedPos reach = Dist(at, unit->Location());
    GameCommand command = Order(*unit, order::kWheelLeftFwd);
    command.amount = FixedPos::FromInt(90);
    EXPECT_TRUE(unit->ExecuteCommand(command));
    // The lead moves as soon as the order is carried out, along a circle about the pivot: its
    // place changes but its distance from the pivot does not. A quarter turn left takes the facing
    // from (0, 1) to (-1, 0).
    EXPECT_TRUE(Near(Dist(at, unit->Location()), FixedPos::ToDouble(reach), 0.5));
    EXPECT_NE(unit->Location(), FixedVec2::FromInts(4000, 4000));
    EXPECT_TRUE(NearVec(unit->m_destination.facing, FixedVec2::FromInts(-1, 0)));
    EXPECT_FALSE(unit->m_men[1].flags & kManReversed) << "forward: nobody faces about";

    unit->ChangeState(1, 1);
    command.code = order::kWheelLeftBck;
    EXPECT_TRUE(unit->ExecuteCommand(command));
    for (int i = 1; i < unit->m_figureCount; ++i)
        EXPECT_TRUE(unit->m_men[static_cast<size_t>(i)].flags & kManReversed) << i;

    // State 0 is a unit on the march; the same command, still at 90 degrees, must then leave the
    // lead where it is.
    unit->m_state = 0;
    const FixedVec2 before = unit->Location();
    EXPECT_TRUE(unit->ExecuteCommand(command));
    EXPECT_EQ(unit->Location(), before) << "a marching unit does not wheel in place";
}

TEST_F(UnitManoeuvreTest, AboutFaceTurnsTheUnitUnlessItsMirrorFigureIsOutOfUse) {
    const int32_t saved = Line().aboutFaceFigure;
    // Points the mirror figure past the figures in use, which makes the unit decline the order.
    Line().aboutFaceFigure = unit->m_figureCount + 1;
    EXPECT_TRUE(Run(*unit, order::kAboutFace));
    EXPECT_EQ(unit->m_state, 1) << "no such figure in use";
    Line().aboutFaceFigure = saved;
    EXPECT_TRUE(Run(*unit, order::kAboutFace));
    EXPECT_EQ(unit->m_state, 0);
    EXPECT_EQ(unit->m_destination.facing, FixedVec2::FromInts(0, -1));
    // The followers turn at once, without waiting for a time step.
    for (int i = 1; i < unit->m_figureCount; ++i)
        EXPECT_EQ(unit->m_men[static_cast<size_t>(i)].pose.facing, FixedVec2::FromInts(0, -1));
}

TEST_F(UnitManoeuvreTest, AFlankMarchStepsFifteenYardsByDefault) {
    EXPECT_TRUE(Run(*unit, order::kRightFlank));
    EXPECT_EQ(unit->m_destination.position, FixedVec2::FromInts(4030, 4000));
    EXPECT_TRUE(unit->m_unitFlags & kUnitFlankMarch);
    EXPECT_TRUE(Run(*unit, order::kLeftFlank, 10)) << "a flank march may turn again";
    // The second step counts from the pending destination: 4030 less 20 units is 4010. Counted
    // from the lead, still at 4000, it would be 3980.
    EXPECT_EQ(unit->m_destination.position, FixedVec2::FromInts(4010, 4000));

    // Dropping the flag while the unit is still moving takes away the exception for flank marches,
    // so the oblique order leaves the destination as it was.
    unit->m_unitFlags &= static_cast<uint8_t>(~kUnitFlankMarch);
    EXPECT_TRUE(Run(*unit, order::kLeftOblique));
    EXPECT_EQ(unit->m_destination.position, FixedVec2::FromInts(4010, 4000))
        << "moving, not by the flank";
}

TEST_F(UnitManoeuvreTest, CoverLaysAFormedUnitDownAndRaisesItAgain) {
    EXPECT_TRUE(Run(*unit, order::kOnlyRiseUp));
    EXPECT_EQ(unit->m_state, 1);
    EXPECT_TRUE(Run(*unit, order::kTakeCover));
    EXPECT_EQ(unit->m_state, 8);
    EXPECT_TRUE(Run(*unit, order::kOnlyLayDown));
    EXPECT_EQ(unit->m_state, 8);
    EXPECT_TRUE(Run(*unit, order::kOnlyRiseUp));
    EXPECT_EQ(unit->m_state, 1);
    unit->m_unitFlags = kUnitDetached | kUnitShaken | kUnitFlankMarch;
    EXPECT_TRUE(Run(*unit, order::kTakeCover));
    // Taking cover clears the shaken and flank march flags but must keep the detached one.
    EXPECT_EQ(unit->m_unitFlags, kUnitDetached) << "still on the brigade's detached list";
    unit->ChangeState(1, 1);
    unit->m_formation = App.drills->ById(App.drills->IdByName("Column"));
    EXPECT_TRUE(Run(*unit, order::kTakeCover));
    EXPECT_EQ(unit->m_state, 1) << "a column never lies down";
}

TEST_F(UnitManoeuvreTest, TheAdvancePointStopsAtHigherCoverAndAtTheEdge) {
    auto woods = std::make_unique<MapBrush>();
    woods->id = 2;
    woods->cover = 30;
    TheMap.brushes.push_back(std::move(woods));
    SetBrush(4, 5, 2);
    FixedVec2 out;
    // With the last argument true the point stops where the ground with cover 30 begins, give or
    // take 4 units beyond y 5000. With false, the full 1500 yards reach y 7000.
    unit->AdvancePoint(out, FixedPos::FromInt(1500), true);
    EXPECT_EQ(out.x, FixedPos::FromInt(4000));
    EXPECT_GE(out.y, FixedPos::FromInt(5000));
    EXPECT_LE(out.y, FixedPos::FromInt(5004));
    unit->AdvancePoint(out, FixedPos::FromInt(1500), false);
    EXPECT_EQ(out, FixedVec2::FromInts(4000, 7000));
    // A distance far beyond the map is cut to the margin inside its edge.
    unit->AdvancePoint(out, FixedPos::FromInt(1000000), false);
    EXPECT_EQ(out, FixedVec2::FromInts(4000, MapSize - CameraMargin));
}

TEST_F(UnitManoeuvreTest, AClassWithoutAnAlternateSaysSo) {
    EXPECT_TRUE(Run(*unit, order::kSwitchCommon));
    EXPECT_TRUE(Logged("No Alt Class "));
}

TEST_F(UnitManoeuvreTest, GetAwayRunsAHundredYardsByDefaultWithoutTheSafePlace) {
    Sight(*unit, *enemy, 100);
    // A leftover way point must be dropped, or the unit would head there before running away.
    unit->m_waypoints = {FixedVec2::FromInts(1, 1)};
    EXPECT_TRUE(Run(*unit, order::kGetAway));
    EXPECT_TRUE(unit->m_waypoints.empty());
    EXPECT_TRUE(
        Near(Dist(unit->m_destination.position, FixedVec2::FromInts(4000, 4000)), 200, 0.5));
    EXPECT_EQ(unit->m_state, 10);
    unit->ChangeState(1, 1);
    unit->m_men[0].pose.facing = FixedVec2::FromInts(0, 1);
    EXPECT_TRUE(Run(*unit, order::kGetAway, 40));
    EXPECT_TRUE(Near(Dist(unit->m_destination.position, FixedVec2::FromInts(4000, 4000)), 80, 0.5));
}

TEST_F(UnitManoeuvreTest, WheelDirTurnsToTheGivenFacingOrOnlySetsIt) {
    GameCommand command = Order(*unit, order::kWheelDir, 0, order::kFlagFacingOnly);
    // The point serves as a direction here, not as a place on the map.
    command.point = FixedVec2::FromInts(1, 0);
    EXPECT_TRUE(unit->ExecuteCommand(command));
    EXPECT_TRUE(NearVec(unit->m_destination.facing, FixedVec2::FromInts(1, 0)));
    EXPECT_EQ(unit->m_state, 1) << "only the facing";
    unit->m_men[0].state = 1;
    command.flags = 0;
    command.point = FixedVec2::FromInts(-1, 0);
    EXPECT_TRUE(unit->ExecuteCommand(command));
    EXPECT_TRUE(NearVec(unit->m_destination.facing, FixedVec2::FromInts(-1, 0)));
    EXPECT_EQ(unit->m_state, 0);
    // Seen from the starting facing (0, 1), (-1, 0) lies to the left, so the 'L' figures face
    // about as in a left wheel.
    for (int i = 1; i < unit->m_figureCount; ++i)
        EXPECT_EQ((unit->m_men[static_cast<size_t>(i)].flags & kManReversed) != 0,
                  Line().SideLetter(i) == 'L')
            << i;
}

TEST_F(UnitManoeuvreTest, JustRunFleesToTheDestination) {
    // The destination is set by hand and no enemy is sighted: this order flees to the place
    // already chosen and turns the lead towards it at once.
    unit->m_destination.position = FixedVec2::FromInts(4000, 3000);
    EXPECT_TRUE(Run(*unit, order::kJustRun));
    EXPECT_EQ(unit->m_state, 10);
    EXPECT_TRUE(NearVec(unit->m_men[0].pose.facing, FixedVec2::FromInts(0, -1)));
}

} // namespace
} // namespace unittest
