/*
 * Checks where a unit may be placed or sent when ground is blocked, how it turns towards or away
 * from enemies, and which formation it marches in. Each test builds regiments from order-of-battle
 * rows, moves them or blocks map cells, and compares the resulting points, formations or recorded
 * orders. Changes to the map and to a unit stay in force until the test ends, so later
 * expectations within a test often rest on earlier steps. Expected points mostly come from the
 * same FixedPose helpers and yard conversion, which keeps fixed-point rounding equal on both
 * sides.
 */
#include "game/units/UnitPlacement.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/map/GroundHeight.h"
#include "game/units/FormationTable.h"
#include "game/units/MarchGeometry.h"
#include "tests/game/units/MapFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace unittest {
namespace {

// The tests lean on the map that MapFixture lays out: a fort that draws destinations to 2200,5200
// and a building that covers 3100,3100. Changing that layout breaks the fixed coordinates used
// below.
class UnitPlacementTest : public MapFixture {
protected:
    // Integer division turns the point into its cell, and the whole cell is blocked, so any other
    // candidate point in the same cell is closed as well.
    static void Block(FixedVec2 at) {
        const auto x = static_cast<int>(FixedPos::ToInt(at.x) / kCellSize);
        const auto y = static_cast<int>(FixedPos::ToInt(at.y) / kCellSize);
        SetBrush(x, y, kBand);
    }
    static FixedPos Yards(int n) { return FixedPos::MulInt(UnitsPerYard, n); }
    // A point 300 units from the unit's lead at the bearing (degrees,
    // counter-clockwise from its facing, as the bearings are measured).
    static FixedVec2 AtBearing(const CUnit& unit, double degrees) {
        const FixedPose lead = unit.m_men[0].pose;
        // A left turn of 90 and a right turn of 270 reach the same direction by two ways. A point
        // is accepted only if AngleTo, the measure also used for bearings, agrees with the request
        // to within 0.01 degree.
        for (const bool left : {true, false}) {
            FixedVec2 dir = lead.facing;
            FixedVec2::RotateDeg(dir, FixedPos::FromDouble(left ? degrees : 360 - degrees), left);
            const FixedVec2 p = lead.position + FixedVec2::Scaled(dir, FixedPos::FromInt(300));
            if (std::abs(FixedPos::ToDouble(FixedPose::AngleTo(lead, p, true)) - degrees) < 0.01)
                return p;
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so a point must still be
        // returned.
        ADD_FAILURE() << "no point at " << degrees;
        return lead.position;
    }
    static void MoveTo(CUnit& unit, FixedVec2 to) {
        for (ManRecord& figure : unit.m_men)
            figure.pose.position = figure.pose.position - unit.Location() + to;
    }
};

TEST_F(UnitPlacementTest, OpenSpotsAreTriedSidesFirstThenAheadAndBehindFarther) {
    RecordingUnit* unit = Regiment(RowAt(1500, 2500));
    // The pose faces up the y axis. A unit at 1500,4000 stands straight behind it and is equally
    // far from the left and right points, which sets up the tie.
    const FixedPose pose{FixedVec2::FromInts(1500, 5000), FixedVec2::FromInts(0, 1)};
    FixedVec2 out;
    // Equal distances: the left point first.
    MoveTo(*unit, FixedVec2::FromInts(1500, 4000));
    ASSERT_TRUE(FindOpenSpotNear(pose, *unit, out, false));
    EXPECT_EQ(out, FixedPose::PointLeft(pose, Yards(75)));
    // The nearer side first.
    MoveTo(*unit, FixedPose::PointRight(pose, Yards(300)));
    ASSERT_TRUE(FindOpenSpotNear(pose, *unit, out, false));
    EXPECT_EQ(out, FixedPose::PointRight(pose, Yards(75)));
    // Both sides blocked: without ahead/behind the search gives up.
    MoveTo(*unit, FixedVec2::FromInts(1500, 4000));
    Block(FixedPose::PointLeft(pose, Yards(75)));
    Block(FixedPose::PointRight(pose, Yards(75)));
    EXPECT_FALSE(FindOpenSpotNear(pose, *unit, out, false));
    // With it, the nearer of ahead and behind at 75 yards (behind here).
    ASSERT_TRUE(FindOpenSpotNear(pose, *unit, out, true));
    // The unit is at y 4000 and the pose at y 5000, so the point behind is the nearer of the two.
    EXPECT_EQ(out, FixedPose::PointBehind(pose, Yards(75)));
    // Then the sides at 150 yards.
    Block(FixedPose::PointAhead(pose, Yards(75)));
    Block(FixedPose::PointBehind(pose, Yards(75)));
    ASSERT_TRUE(FindOpenSpotNear(pose, *unit, out, true));
    // All four points at 75 yards are now closed. The search moves out one ring, where the sides
    // tie again and left wins.
    EXPECT_EQ(out, FixedPose::PointLeft(pose, Yards(150)));
    // Everything blocked up to 225 yards: none.
    for (const int d : {150, 225}) {
        Block(FixedPose::PointLeft(pose, Yards(d)));
        Block(FixedPose::PointRight(pose, Yards(d)));
        Block(FixedPose::PointAhead(pose, Yards(d)));
        Block(FixedPose::PointBehind(pose, Yards(d)));
    }
    // The search has three rings, at 75, 150 and 225 yards, with four points in each. All twelve
    // are closed here, the first four by the earlier steps.
    EXPECT_FALSE(FindOpenSpotNear(pose, *unit, out, true));
}

TEST_F(UnitPlacementTest, DestinationsSnapToFortsAndFallBackNearABlockedSpot) {
    RecordingUnit* unit = Regiment(RowAt(1500, 1500));
    // A fort: its own position, spread along the facing up to 20 yards.
    unit->PlaceDestination({FixedVec2::FromInts(2050, 5050), FixedVec2::FromInts(0, 1)});
    EXPECT_EQ(unit->m_destination.position.x, FixedPos::FromInt(2200));
    EXPECT_GE(unit->m_destination.position.y, FixedPos::FromInt(5200));
    // Twenty yards are 40 map units, so y may lie anywhere from 5200 to 5240, while x is exactly
    // the fort's.
    EXPECT_LE(unit->m_destination.position.y, FixedPos::FromInt(5240));
    // Inside the building, without an AI grid: the nearer side point.
    TheMap.aiGrid.reset();
    unit->PlaceDestination({FixedVec2::FromInts(3100, 3100), FixedVec2::FromInts(0, 1)});
    EXPECT_EQ(unit->m_destination.position,
              FixedPose::PointLeft({FixedVec2::FromInts(3100, 3100), FixedVec2::FromInts(0, 1)},
                                   Yards(75)));
    EXPECT_EQ(unit->m_destination.facing, FixedVec2::FromInts(0, 1));
    // Nowhere open: the unit's own place.
    Fill(0, kCells, 0, kCells, kBand);
    unit->PlaceDestination({FixedVec2::FromInts(3100, 3100), FixedVec2::FromInts(1, 0)});
    EXPECT_EQ(unit->m_destination.position, unit->Location());
    // The requested facing differs from the previous one, which shows that it is taken over even
    // when the position is not.
    EXPECT_EQ(unit->m_destination.facing, FixedVec2::FromInts(1, 0));
}

TEST_F(UnitPlacementTest, ARouteLosesItsBlockedWayPointsAndDestination) {
    RecordingUnit* unit = Regiment(RowAt(1500, 1500));
    unit->m_destination = {FixedVec2::FromInts(3100, 3100), FixedVec2::FromInts(0, 1)};
    unit->m_waypoints = {FixedVec2::FromInts(1600, 1600), FixedVec2::FromInts(3050, 2000),
                         FixedVec2::FromInts(3100, 3150), FixedVec2::FromInts(2000, 2000)};
    // Blocked way points are removed and the rest keep their order. The destination is moved
    // rather than removed, and the test asks only that it has left its old place and lies outside
    // map objects.
    ValidateRoute(*unit);
    EXPECT_EQ(unit->m_waypoints, (std::vector<FixedVec2>{FixedVec2::FromInts(1600, 1600),
                                                         FixedVec2::FromInts(2000, 2000)}));
    EXPECT_FALSE(IsInsideMapObject(unit->m_destination.position));
    EXPECT_NE(unit->m_destination.position, FixedVec2::FromInts(3100, 3100));
}

TEST_F(UnitPlacementTest, AMovingUnitMarchesInItsMovementFormationUnlessRulesKeepItsOwn) {
    RecordingUnit* unit = Regiment(RowAt(1500, 1500));
    const FormationDef* line = unit->m_formation;
    const int column = unit->m_classType->formations[1];
    ASSERT_GE(column, 0);
    const auto effective = [&] { return unit->EffectiveFormation(); };
    EXPECT_EQ(effective(), line) << "at its destination";
    // 150 map units are 75 yards, inside the 100-yard limit; the next destination, 1500 units
    // away, is well beyond it.
    unit->m_destination.position = FixedVec2::FromInts(1500, 1650);
    EXPECT_EQ(effective(), line) << "within 100 yards";
    unit->m_destination.position = FixedVec2::FromInts(1500, 3000);
    EXPECT_EQ(effective()->id, column);
    // An enemy target near enough (a list distance of up to 5 x (100 yd)^2).
    unit->m_targets.Add(99, FixedPos::MulInt(FixedSquare(Yards(100)), 5));
    // The closest entry is set by hand instead of through UpdateClosest, so that the distance
    // alone can be shifted below.
    unit->m_targets.closestId = 99;
    unit->m_targets.closestDistance = unit->m_targets.entries[99];
    EXPECT_EQ(effective(), line);
    // The limit itself still counts as near. One raw step, the smallest fixed-point amount, puts
    // the enemy out of reach and brings the column back.
    unit->m_targets.closestDistance += FixedPos::FromRaw(1);
    EXPECT_EQ(effective()->id, column);
    // A formation kept while moving, and one that switches at any distance.
    FormationDef keep = *line;
    // The destination is still far off, where the plain line has just given way to the column, so
    // only this flag can be holding the formation.
    keep.keepFormation = true;
    unit->m_formation = &keep;
    EXPECT_EQ(effective(), &keep);
    FormationDef switching = *line;
    switching.switchWhileMoving = true;
    unit->m_formation = &switching;
    // 50 map units are 25 yards, a distance at which the line would be kept without the flag.
    unit->m_destination.position = FixedVec2::FromInts(1500, 1550);
    EXPECT_EQ(effective()->id, column);
    unit->m_formation = line;
}

// One bearing and the orders it should produce. amount is the turn in degrees for the last order
// and is compared only when WheelToward returns true.
struct WheelCase {
    double bearing;
    bool aboutFace;
    std::vector<int32_t> orders;
    double amount;
};

// Bearings a hair inside 10 and 350 stand for those values: the fixed-point
// bearing of a point turned by exactly 10 comes out a few millionths above.
TEST_F(UnitPlacementTest, WheelsTowardATargetAndAboutFace) {
    // Within about 10 degrees of straight ahead nothing is ordered. Beyond that the shorter way is
    // taken: 349 becomes 360 - 349 = 11 to the right. Where an about-face is possible, order 12
    // covers 180 degrees and only the remainder is wheeled, so 200 becomes 12 and then 20 to the
    // left; without it, 180 is one long wheel.
    const WheelCase cases[] = {
        {9.999, true, {}, 0},
        {350.001, true, {}, 0},
        {10.5, true, {CmdWheelLeft}, 10.5},
        {349, true, {CmdWheelRight}, 11},
        {180, true, {12}, 0},
        {180, false, {CmdWheelLeft}, 180},
        {200, true, {12, CmdWheelLeft}, 20},
    };
    RecordingUnit* target = Regiment(RowAt(3000, 3000, 60, "2,1,1,1,1,1"));
    for (const WheelCase& c : cases) {
        // A new unit for each case starts with an empty list of recorded orders.
        RecordingUnit* unit = Regiment(RowAt(1500, 1500));
        unit->m_state = c.aboutFace ? 1 : 0;
        MoveTo(*target, AtBearing(*unit, c.bearing));
        const bool sent = WheelToward(*unit, *target);
        EXPECT_EQ(unit->orders, c.orders) << c.bearing;
        // The result is true only when a wheel was ordered; an about-face alone returns false.
        EXPECT_EQ(sent, !c.orders.empty() && c.orders.back() != 12) << c.bearing;
        if (sent) {
            EXPECT_NEAR(FixedPos::ToDouble(unit->amounts.back()), c.amount, 0.01) << c.bearing;
        }
    }
    // In a fort: nothing, and true.
    RecordingUnit* inFort = Regiment(RowAt(1500, 1500));
    inFort->m_flags |= kWorkHoldingFort;
    // True here does not mean that an order was sent, so callers cannot read the result that way
    // for a unit holding a fort.
    EXPECT_TRUE(WheelToward(*inFort, *target));
    EXPECT_TRUE(inFort->orders.empty());
}

TEST_F(UnitPlacementTest, AboutFaceNeedsAFigureOnStandableGround) {
    RecordingUnit* unit = Regiment(RowAt(1500, 1500));
    unit->m_state = 4;
    EXPECT_TRUE(unit->CanAboutFace());
    // The formation is copied so that its about-face figure can be changed without touching the
    // shared definition.
    FormationDef copy = *unit->m_formation;
    unit->m_formation = &copy;
    // Zero, a negative number and one past the last figure are all refused, which leaves 1 to size
    // - 1 as usable indexes.
    for (const int figure : {0, -3, static_cast<int>(unit->m_men.size())}) {
        copy.aboutFaceFigure = figure;
        EXPECT_FALSE(unit->CanAboutFace()) << figure;
    }
    // Figure 1 is a valid index, so the refusal that follows comes from the blocked ground under
    // it.
    copy.aboutFaceFigure = 1;
    Block(unit->m_men[1].pose.position);
    EXPECT_FALSE(unit->CanAboutFace());
}

TEST_F(UnitPlacementTest, EscapeBearingsFollowTheWidestGap) {
    RecordingUnit* unit = Regiment(RowAt(1500, 1500));
    const auto escape = [&](std::initializer_list<double> bearings, bool& surrounded) {
        // Enemies from earlier calls stay on the map, but clearing the list takes them out of the
        // reckoning.
        unit->m_targets.Clear();
        for (const double b : bearings) {
            RecordingUnit* enemy = Regiment(RowAt(100, 100, 60, "2,1,1,1,1,1"));
            MoveTo(*enemy, AtBearing(*unit, b));
            unit->m_targets.Add(enemy->m_id, FixedPos::FromInt(150));
        }
        return FixedPos::ToDouble(EscapeBearing(*unit, FixedPos::FromInt(1000), surrounded));
    };
    // Starting from true shows that the call itself writes false.
    bool surrounded = true;
    // The result is the middle of the widest gap. Enemies at 10 and 350 leave 340 degrees free
    // behind the unit, with its middle at 180; a single enemy at 90 gives the opposite bearing,
    // 270.
    EXPECT_NEAR(escape({10, 350}, surrounded), 180, 0.01);
    EXPECT_FALSE(surrounded);
    EXPECT_NEAR(escape({90}, surrounded), 270, 0.01);
    EXPECT_NEAR(escape({}, surrounded), 180, 0.01);
    // Four equal gaps of 90 degrees count as surrounded, and the bearing is then 0.
    EXPECT_NEAR(escape({0, 90, 180, 270}, surrounded), 0, 1e-9);
    EXPECT_TRUE(surrounded);
    // A leader's bonus keeps the unit from being surrounded.
    unit->m_leaderBonus = 1;
    // The gaps are 90, 90, 70 and, across zero from 251 to 361, 110 degrees. The middle of the
    // last is 251 + 55 = 306.
    EXPECT_NEAR(escape({1, 91, 181, 251}, surrounded), 306, 0.01);
    EXPECT_FALSE(surrounded);
}

TEST_F(UnitPlacementTest, MapCornersGoRoundTheQuarters) {
    RecordingUnit* unit = Regiment(RowAt(3200, 3200));
    const FixedPos low = Yards(300);
    const FixedPos high = FixedPos::FromInt(MapSize) - low;
    FixedVec2 target = FixedVec2::FromInts(100, 100);
    NextMapCorner(*unit, target, false);
    EXPECT_EQ(target, FixedVec2::FromInts(100, 100)) << "no corner, not forced";
    NextMapCorner(*unit, target, true);
    EXPECT_EQ(target, (FixedVec2{high, low})) << "the centre is quarter 1";
    MoveTo(*unit, FixedVec2::FromInts(5000, 5000));
    // The target is now a corner itself, left there by the forced call, so this unforced call may
    // move it on. The unit's new quarter decides which corner comes next.
    NextMapCorner(*unit, target, false);
    EXPECT_EQ(target, (FixedVec2{low, low}));
}

TEST_F(UnitPlacementTest, BestGroundSearchesNoFartherThanTheHeightfield) {
    RecordingUnit* unit = Regiment(RowAt(3200, 3200));
    // The heightfield is made tiny and the radius as large as it can be, so the search has to stop
    // at the field's edge. The width is a global and is put back afterwards.
    TerrainWidth = 8;
    EXPECT_FALSE(MoveToBestGround(*unit, INT32_MAX, false));
    TerrainWidth = 512;
}

TEST_F(UnitPlacementTest, RosterNamesFallBackToLowerSidesAndArmies) {
    // The outer list is indexed by side and the next by army, with the lists at index 0 left
    // empty. A unit of side 3, army 4 has no list of its own and falls back to side 1, army 1.
    ReplacementRoster = {{}, {{}, {"Major Able"}}};
    RecordingUnit* unit = Regiment(RowAt(1500, 1500, 60, "3,4,1,1,1,1"));
    TakeRosterName(*unit);
    EXPECT_EQ(unit->m_name, "Major Able");
    // The only name is now filed under side 0, army 0, which the fallback does not use, so the
    // unit keeps its name.
    ReplacementRoster = {{{"Nobody"}}};
    unit->m_name = "kept";
    TakeRosterName(*unit);
    EXPECT_EQ(unit->m_name, "kept");
    ReplacementRoster.clear();
}

} // namespace
} // namespace unittest
