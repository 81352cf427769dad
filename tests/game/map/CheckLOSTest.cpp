// The troop test of the line of sight over the AI tile grid: viewer 1 of
// army 1 on tile (10, 10) looks at target 2 on tile (20, 10), nine steps.
#include "game/units/CheckLOS.h"
#include "game/map/GroundHeight.h"
#include "tests/game/map/HexFixture.h"

namespace {

using namespace hextest;

// Puts troops on the tile grid and asks whether they block the view from viewer to target. SetUp
// stands the two ends of the line, tests add units between or beside them with Stand, and Blocked
// turns a View into the flags of CheckLOS::IsBlocked. The viewer and target lists are kept as
// members because tests replace or widen them before asking again.
class CheckLOSTest : public HexFixture {
protected:
    void SetUp() override {
        HexFixture::SetUp();
        viewer = Stand(1, 1, 10, 10);
        target = Stand(2, 2, 20, 10);
    }
    enum View { kPlain, kInRange, kArtillery };
    // Starts overFriends at true, so a false handed back through over was written by the check.
    // kPlain leaves both flags false; the other two views set one each.
    bool Blocked(View view, bool* over = nullptr) {
        bool overFriends = true;
        const bool blocked = CheckLOS::IsBlocked(viewer, target, 1, 2, 1, overFriends,
                                                 view == kInRange, view == kArtillery);
        if (over) {
            *over = overFriends;
        }
        return blocked;
    }
    HexTileList viewer;
    HexTileList target;
};

TEST_F(CheckLOSTest, EmptyListsAndOpenGroundAreNotBlocked) {
    bool over = true;
    EXPECT_FALSE(CheckLOS::IsBlocked(HexTileList{}, target, 1, 2, 1, over, true, true));
    EXPECT_FALSE(CheckLOS::IsBlocked(viewer, HexTileList{}, 1, 2, 1, over, true, true));
    EXPECT_FALSE(Blocked(kArtillery, &over));
    EXPECT_FALSE(over) << "cleared";
}

TEST_F(CheckLOSTest, WhoBlocksWhom) {
    struct Case {
        const char* what;
        int32_t army;
        int x;
        int32_t code;
        View view;
        bool blocked;
    };
    const Case cases[] = {
        {"another army is seen through", 2, 11, 1, kArtillery, false},
        {"own troops close by block artillery", 1, 11, 1, kArtillery, true},
        {"and in-range views", 1, 12, 1, kInRange, true},
        {"one tile is below the plain ratio", 1, 11, 1, kPlain, false},
        {"one tile reaches the in-range ratio", 1, 16, 1, kInRange, true},
        {"men lying down hide nothing from a plain view", 1, 11, 8, kPlain, false},
        {"but count in range", 1, 11, 8, kInRange, true},
    };
    for (const Case& c : cases) {
        // Units from the previous case would still block, so the grid is emptied and both ends are
        // stood up again before the case's own unit is added.
        Grid().ClearAll();
        viewer = Stand(1, 1, 10, 10);
        target = Stand(2, 2, 20, 10);
        Stand(3, c.army, c.x, 10, c.code);
        EXPECT_EQ(Blocked(c.view), c.blocked) << c.what;
    }
    Grid().ClearAll();
    viewer = Stand(1, 1, 10, 10);
    target = Stand(2, 2, 20, 10);
    Stand(3, 1, 11, 10);
    Stand(4, 1, 12, 10);
    // With one friendly tile 7 x 1 = 7 does not exceed the nine steps, which is why the same unit
    // alone left the plain view open above.
    EXPECT_TRUE(Blocked(kPlain)) << "two tiles: 7 x 2 > 9";
}

TEST_F(CheckLOSTest, AWideViewerBehindItsOwnLinesIsBlocked) {
    // A three-tile viewer behind its own line: every sample counts three
    // tiles, of which the two besides the walk's own row are blocked.
    viewer[1] = {0, 1};
    viewer[2] = {0, -1};
    // Only rows 9 and 11 are filled. Row 10, the walk's own, stays empty, so the viewer's width
    // alone brings the block about.
    for (int x = 11; x <= 14; ++x) {
        Stand(5, 1, x, 9);
        Stand(5, 1, x, 11);
    }
    EXPECT_TRUE(Blocked(kPlain));
}

TEST_F(CheckLOSTest, AViewFromHighGroundPassesOverFriendsInTheValley) {
    // The first argument counts samples along x, 100 units apart, so the valley runs from about x
    // 1300 to 1700 and the two ends stand on high ground.
    MakeTerrain(40, 100, [](int32_t row, int32_t) {
        return static_cast<uint16_t>(row >= 13 && row <= 17 ? 0 : 4000);
    });
    FixedPos high;
    FixedPos low;
    LosGroundHeightAt(TheMap, high, At(10, 10));
    LosGroundHeightAt(TheMap, low, At(15, 10));
    // Guards the setup: without a real drop between the tiles the test would say nothing about
    // looking over friends.
    ASSERT_GT(high - low, FixedPos::FromInt(100));
    Stand(3, 1, 15, 10);
    bool over = false;
    EXPECT_FALSE(Blocked(kPlain, &over));
    EXPECT_TRUE(over);
    // These two stand at the viewer's own height, so the line no longer clears them as it cleared
    // the unit in the valley.
    Stand(4, 1, 10, 10);
    Stand(4, 1, 11, 10);
    EXPECT_TRUE(Blocked(kPlain)) << "friends on the hill reach the line";
}

TEST_F(CheckLOSTest, ANearerOccupantOfTheViewersTileIsExcused) {
    Stand(3, 1, 10, 10);
    Place(1, At(10, 10));
    Place(2, At(20, 10));
    // Same tile as the viewer but further along x, toward the target. Moving it to 1010 puts it on
    // the far side and changes the answer, so exact positions count within a shared tile.
    Place(3, FixedVec2::FromInts(1090, 1050));
    EXPECT_FALSE(Blocked(kInRange));
    Place(3, FixedVec2::FromInts(1010, 1050));
    EXPECT_TRUE(Blocked(kInRange)) << "behind the viewer";
}

} // namespace
