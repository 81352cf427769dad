// A rider's road: the road route of every unit, but without the superior's
// route, the enemies in reach or the limit on the road's length.
#include "game/units/Couriers.h"
#include "tests/game/units/MapFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

class CourierRouteTest : public MapFixture {
protected:
    // A running rider at `from` bound for `to`.
    static void Bound(CSoldCour1& rider, FixedVec2 from, FixedVec2 to) {
        rider.m_menStart = 1;
        rider.AllocMen(0, FixedPose{from, FixedVec2::FromInts(0, 1)});
        for (ManRecord& figure : rider.m_men)
            figure.pose.position = from;
        rider.m_destination = FixedPose{to, FixedVec2::FromInts(0, 1)};
        rider.m_state = 5;
    }
};

TEST_F(CourierRouteTest, RiderKeepsARoadMuchLongerThanTheStraightLine) {
    // A road loop of 42 cells between points 200 apart.
    Fill(20, 41, 30, 31, kRoad);
    Fill(40, 41, 30, 33, kRoad);
    Fill(20, 41, 32, 33, kRoad);
    MakeRoadPoints();
    CSoldCour1 rider(0);
    Bound(rider, FixedVec2::FromInts(2050, 3050), FixedVec2::FromInts(2050, 3250));
    EXPECT_EQ(rider.UpdatePath(0), 1);
    EXPECT_FALSE(rider.m_waypoints.empty());
    EXPECT_TRUE(rider.m_flags & kWorkRouteRoad);
}

TEST_F(CourierRouteTest, RiderIgnoresItsSuperiorsRouteAndEnemiesInReach) {
    CUnit superior;
    superior.m_waypoints = {FixedVec2::FromInts(9, 9)};
    CSoldCour1 rider(0);
    rider.m_superior = &superior;
    rider.m_targets.Add(99, FixedPos::FromInt(10));
    Bound(rider, FixedVec2::FromInts(500, 1050), FixedVec2::FromInts(5500, 1050));
    EXPECT_EQ(rider.UpdatePath(0), 1);
    ASSERT_FALSE(rider.m_waypoints.empty());
    EXPECT_NE(rider.m_waypoints.front(), FixedVec2::FromInts(9, 9));
    EXPECT_EQ(rider.m_state, 5);
    // No road near: straight on, and still a move.
    TheMap.roadPoints.reset();
    Bound(rider, FixedVec2::FromInts(2550, 2550), FixedVec2::FromInts(5550, 2550));
    EXPECT_EQ(rider.UpdatePath(0), 1);
    EXPECT_TRUE(rider.m_waypoints.empty());
    EXPECT_FALSE(rider.m_flags & kWorkRouteRoad);
}

} // namespace
} // namespace unittest
