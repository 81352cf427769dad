/*
 * Checks the ways a marching unit gets way points: from its superior's route with UpdatePath,
 * along roads with PlanRoadRoute, and over the grid with PlanGridPath, which UpdateMove uses for a
 * unit in the water. The tests place a unit with Bound, run a planner, then read its return value
 * and m_waypoints. These are separate answers: PlanRoadRoute can return true and leave no way
 * points, which means marching straight to the destination.
 */
#include "game/units/CUnit.h"
#include "tests/game/units/MapFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

class UnitRoutesTest : public MapFixture {
protected:
    // A marching regiment at `from` bound for `to`.
    RecordingUnit* Bound(FixedVec2 from, FixedVec2 to) {
        RecordingUnit* unit = Regiment(RowAt(1500, 1500));
        // The figures all go to one point, so distances start exactly at `from` and not at the
        // row's 1500, 1500.
        for (ManRecord& figure : unit->m_men)
            figure.pose.position = from;
        unit->m_destination = FixedPose{to, FixedVec2::FromInts(0, 1)};
        // A superior's route needs a marching unit; UpdatePath refuses one in state 1.
        unit->m_state = 0;
        return unit;
    }
    // The superior's route: `lead` points, then `misses` points ever farther
    // from the unit, then one point right at it.
    void FrontRoute(CUnit& superior, int misses) {
        superior.m_waypoints = {FixedVec2::FromInts(1000, 3000), FixedVec2::FromInts(1000, 2000)};
        for (int i = 0; i < misses; ++i)
            superior.m_waypoints.push_back(FixedVec2::FromInts(1000, 4000 + 10 * i));
        superior.m_waypoints.push_back(FixedVec2::FromInts(1000, 1010));
    }
};

TEST_F(UnitRoutesTest, TheUnitJoinsItsSuperiorsRouteAtTheNearestPointWithinThirtyMisses) {
    CUnit superior;
    // Searching from the route's front, the point at 2000 is the nearest so far, 1000 away. After
    // 29 farther points the search still reaches 1010, only 10 away; a 30th miss ends it and 2000
    // stands.
    for (const int misses : {29, 30}) {
        RecordingUnit* unit =
            Bound(FixedVec2::FromInts(1000, 1000), FixedVec2::FromInts(1000, 1010));
        unit->m_superior = &superior;
        FrontRoute(superior, misses);
        ASSERT_TRUE(unit->UpdatePath(0));
        EXPECT_TRUE(unit->m_flags & kWorkRouteRoad);
        const FixedVec2 first =
            misses == 29 ? FixedVec2::FromInts(1000, 1010) : FixedVec2::FromInts(1000, 2000);
        EXPECT_EQ(unit->m_waypoints.front(), first) << misses;
    }
}

TEST_F(UnitRoutesTest, TheUnitLeavesTheRouteAtThePointNearestItsDestination) {
    CUnit superior;
    for (const int misses : {29, 30}) {
        RecordingUnit* unit =
            Bound(FixedVec2::FromInts(1000, 1000), FixedVec2::FromInts(5000, 5000));
        unit->m_superior = &superior;
        // Start, the destination itself, then points beyond it, the last the
        // nearest of them.
        superior.m_waypoints = {FixedVec2::FromInts(1000, 1000), FixedVec2::FromInts(5000, 5000)};
        // The leaving point is searched from the route's end. The last point is 1000 from the
        // destination and the ones before it 1010 and more, so 29 misses still lead back to the
        // destination and cut the route to 2 points, while 30 leave all 33.
        for (int i = misses; i > 0; --i)
            superior.m_waypoints.push_back(FixedVec2::FromInts(5000, 6000 + 10 * i));
        superior.m_waypoints.push_back(FixedVec2::FromInts(5000, 6000));
        ASSERT_TRUE(unit->UpdatePath(1));
        const size_t expected = misses == 29 ? 2 : superior.m_waypoints.size();
        EXPECT_EQ(unit->m_waypoints.size(), expected) << misses;
    }
}

TEST_F(UnitRoutesTest, NoRouteWithoutASuperiorsWayPointsOrWhenDetached) {
    CUnit superior;
    RecordingUnit* unit = Bound(FixedVec2::FromInts(1000, 1000), FixedVec2::FromInts(1000, 3000));
    unit->m_superior = &superior;
    EXPECT_FALSE(unit->UpdatePath(1));
    // With a way point present, and the flag cleared again below, each later refusal has a single
    // cause: first detached, then state 1.
    superior.m_waypoints = {FixedVec2::FromInts(1000, 2000)};
    unit->m_unitFlags |= kUnitDetached;
    EXPECT_FALSE(unit->UpdatePath(1));
    unit->m_unitFlags = 0;
    unit->m_state = 1;
    EXPECT_FALSE(unit->UpdatePath(1));
}

TEST_F(UnitRoutesTest, ARoadMarchFollowsTheRoadUnlessTheRoadIsTenTimesLonger) {
    // Along the road: a route.
    RecordingUnit* along = Bound(FixedVec2::FromInts(500, 1050), FixedVec2::FromInts(5500, 1050));
    ASSERT_TRUE(along->PlanRoadRoute(true));
    EXPECT_FALSE(along->m_waypoints.empty());
    EXPECT_TRUE(along->m_flags & kWorkRouteRoad);
    // A road loop of 42 cells between points 200 apart: straight on.
    Fill(20, 41, 30, 31, kRoad);
    Fill(40, 41, 30, 33, kRoad);
    Fill(20, 41, 32, 33, kRoad);
    MakeRoadPoints();
    RecordingUnit* loop = Bound(FixedVec2::FromInts(2050, 3050), FixedVec2::FromInts(2050, 3250));
    // The loop is 42 cells of 100 units, so 4200 against 200 straight, or 21 times as long. The
    // road is dropped, yet the call still returns true.
    ASSERT_TRUE(loop->PlanRoadRoute(true));
    EXPECT_TRUE(loop->m_waypoints.empty());
    EXPECT_EQ(loop->m_state, 0);
}

TEST_F(UnitRoutesTest, ARoadFartherThanTheDestinationOrNoRoadAtAllMeansStraightOn) {
    RecordingUnit* far = Bound(FixedVec2::FromInts(2550, 2550), FixedVec2::FromInts(2550, 2650));
    ASSERT_TRUE(far->PlanRoadRoute(true));
    EXPECT_TRUE(far->m_waypoints.empty());
    TheMap.roadPoints.reset();
    RecordingUnit* none = Bound(FixedVec2::FromInts(2550, 2550), FixedVec2::FromInts(5550, 2550));
    ASSERT_TRUE(none->PlanRoadRoute(true));
    EXPECT_TRUE(none->m_waypoints.empty());
    // Enemies in reach keep a unit off the road unless the march is forced.
    none->m_targets.Add(99, FixedPos::FromInt(100));
    EXPECT_FALSE(none->PlanRoadRoute(false));
}

TEST_F(UnitRoutesTest, AUnitInTheWaterTakesAGridPathOut) {
    RecordingUnit* unit = Bound(FixedVec2::FromInts(5250, 650), FixedVec2::FromInts(5250, 3000));
    // UpdateMove plans the way out by itself; the path ends at the destination and the unit goes
    // on marching in state 0.
    unit->UpdateMove(10);
    ASSERT_FALSE(unit->m_waypoints.empty());
    EXPECT_EQ(unit->m_waypoints.back(), FixedVec2::FromInts(5250, 3000));
    EXPECT_EQ(unit->m_state, 0);
    // On dry ground no grid path is planned.
    RecordingUnit* dry = Bound(FixedVec2::FromInts(1550, 1550), FixedVec2::FromInts(1550, 3000));
    EXPECT_FALSE(dry->PlanGridPath());
}

} // namespace
} // namespace unittest
