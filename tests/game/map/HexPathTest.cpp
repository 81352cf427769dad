// Path search over the AI tile grid round units, its smoothing and ends, and
// the tile walk through way points.
#include "tests/game/map/HexFixture.h"

namespace {

using namespace hextest;

// Runs the tile grid's path search and its straight-walk check against bodies that each test
// stands on the grid first, since both depend on what occupies the tiles. Build asks for the
// turning points between two places, and Clear asks whether a walk through given points is free.
// Both wrap the grid with the same walker, so a test varies just the bodies, the ends, the
// commander flag or the footprint.
class HexPathTest : public HexFixture {
protected:
    // A friendly wall (own side bodies block a unit that is no commander)
    // across x = 20 from y = 15 to 25.
    void Wall() {
        for (int y = 15; y <= 25; ++y) {
            Stand(2, 1, 20, y);
        }
    }
    bool Build(std::vector<FixedVec2>& out, FixedVec2 from, FixedVec2 to, bool commander = false,
               const HexTileList& tiles = HexTileList{}) {
        return Grid().BuildPath(out, from, to, 1, 1, commander, tiles);
    }
    bool Clear(FixedVec2 from, FixedVec2 to, std::vector<FixedVec2>& waypoints) {
        return Grid().IsPathClear(from, to, waypoints, 1, 1, false, HexTileList{});
    }
};

TEST_F(HexPathTest, GoesRoundABlockAndKeepsOnlyTheCorners) {
    Wall();
    std::vector<FixedVec2> direct;
    EXPECT_FALSE(Clear(At(15, 20), At(25, 20), direct));
    // The two stale entries show that a successful search replaces the list: the size of 1 below
    // leaves no room for them.
    std::vector<FixedVec2> out{At(1, 1), At(2, 2)};
    ASSERT_TRUE(Build(out, At(15, 20), At(25, 20)));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.size(), 1u) << "smoothed to the turn round the wall's end";
    for (const FixedVec2& p : out) {
        const HexTile* tile = Grid().TileAt(p);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->occupants[0] == 0) << "way point on the wall";
    }
    // Tiles are 100 units wide, so a y of 1450 is row 14. The wall fills rows 15 to 25, which
    // makes 14 and 26 the nearest free rows.
    const int32_t y = static_cast<int32_t>(FixedPos::ToInt(out[0].y)) / 100;
    EXPECT_TRUE(y <= 14 || y >= 26) << "round an end of the wall";
    std::vector<FixedVec2> again;
    ASSERT_TRUE(Build(again, At(15, 20), At(25, 20)));
    EXPECT_EQ(again, out) << "ties break the same way every time";
}

TEST_F(HexPathTest, OpenGroundNeedsNoWayPoints) {
    // True with an empty list means "walk straight to the goal", so the old entry has to be
    // cleared even when there is nothing to add.
    std::vector<FixedVec2> out{At(1, 1)};
    ASSERT_TRUE(Build(out, At(10, 10), At(22, 15)));
    EXPECT_TRUE(out.empty()) << "the straight walk is clear";
    ASSERT_TRUE(Build(out, At(10, 10), At(11, 11)));
    EXPECT_TRUE(out.empty()) << "one step";
}

TEST_F(HexPathTest, EndsOfTheSearch) {
    const std::vector<FixedVec2> kept{At(1, 1)};
    std::vector<FixedVec2> out = kept;
    // 1040 and 1010 both divide down to 10, the tile of the start.
    EXPECT_FALSE(Build(out, At(10, 10), FixedVec2::FromInts(1040, 1010))) << "same tile";
    EXPECT_FALSE(Build(out, FixedVec2::FromInts(-10, 500), At(10, 10))) << "start off the map";
    EXPECT_FALSE(Build(out, At(10, 10), FixedVec2::FromInts(4100, 500))) << "goal off the map";
    // All eight neighbours are filled, corners too, so no diagonal step leads out.
    for (int x = 9; x <= 11; ++x) {
        for (int y = 9; y <= 11; ++y) {
            if (x != 10 || y != 10) {
                Stand(2, 1, x, y);
            }
        }
    }
    EXPECT_FALSE(Build(out, At(10, 10), At(20, 20))) << "walled in";
    EXPECT_EQ(out, kept) << "failures leave the list";
}

TEST_F(HexPathTest, AnEnemyHeldGoalIsStillReached) {
    Stand(3, 2, 20, 10);
    std::vector<FixedVec2> out;
    // Walkable refuses this tile even to a commander, yet the search accepts it as a goal.
    // Walkable on the goal therefore does not foretell what Build returns.
    EXPECT_FALSE(Grid().Walkable(20, 10, 1, 1, true, HexTileList{}));
    EXPECT_TRUE(Build(out, At(10, 10), At(20, 10), true));
}

TEST_F(HexPathTest, FootprintsMustFitAlongTheWay) {
    // A gap of one tile in the wall at y = 20: a one-tile unit passes, a
    // unit three tiles wide goes round.
    for (int y = 5; y <= 35; ++y) {
        if (y != 20) {
            Stand(2, 1, 20, y);
        }
    }
    std::vector<FixedVec2> narrow;
    ASSERT_TRUE(Build(narrow, At(15, 20), At(25, 20)));
    EXPECT_TRUE(narrow.empty());
    HexTileList wide = OneTile(15, 20);
    // Offsets from the unit's own tile: on row 20 it also covers rows 19 and 21, and both are wall
    // at x = 20.
    wide[1] = {0, 1};
    wide[2] = {0, -1};
    std::vector<FixedVec2> round;
    ASSERT_TRUE(Build(round, At(15, 20), At(25, 20), false, wide));
    EXPECT_FALSE(round.empty());
}

TEST_F(HexPathTest, TileWalkThroughWayPoints) {
    std::vector<FixedVec2> waypoints{At(15, 15)};
    EXPECT_TRUE(Clear(At(10, 10), At(20, 15), waypoints));
    EXPECT_EQ(waypoints.size(), 1u);
    // This body is on the second leg, from (15, 15) to (20, 15), so every leg has to be checked
    // and not just the first.
    Stand(2, 1, 17, 15);
    EXPECT_FALSE(Clear(At(10, 10), At(20, 15), waypoints));
    Stand(3, 1, 30, 30);
    std::vector<FixedVec2> none;
    EXPECT_FALSE(Clear(At(10, 10), At(30, 30), none)) << "the goal is taken";
    EXPECT_TRUE(none.empty());
    // Both ends are on the grid; the way point at x = 4500, column 45, is what takes the walk off
    // it.
    std::vector<FixedVec2> offGrid{FixedVec2::FromInts(4500, 1050)};
    EXPECT_FALSE(Clear(At(30, 10), At(34, 10), offGrid)) << "a walk leaving the grid";
}

} // namespace
