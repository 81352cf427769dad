// The AI tile grid: its size, the marks of each stamp code, clearing, and
// the free, enterable and crowded questions with the free-spot search.
#include "tests/game/map/HexFixture.h"

namespace {

using namespace hextest;

// The tests stamp units onto tiles, then read the tiles back or ask the grid about them. A tile
// has four occupant slots, each with a byte of marks under the same index. StampUnit also fills
// the caller's list, which holds the first tile as a map position and later ones as offsets from
// it; ClearUnit and the footprint questions find the tiles again through that list.
class HexGridTest : public HexFixture {
protected:
    const HexTile& T(int x, int y) { return *Grid().Tile(x, y); }
};

TEST_F(HexGridTest, SideCoversTheMapWithARemainderTile) {
    EXPECT_EQ(Grid().side, 40);
    EXPECT_EQ(Grid().tileCount, 1600);
    NewGrid(512);
    EXPECT_EQ(Grid().side, 8) << "4000 / 512 leaves a remainder";
    NewGrid(0);
    EXPECT_EQ(Grid().tileSize, 512) << "a size below 1";
    EXPECT_EQ(TheHex, TheMap.aiGrid.get());
    EXPECT_EQ(CHex::FittedTileSize(1, 4096), 1);
    // 10000 / 4096 is 2.4, so 3 is the smallest whole size that stays within 4096 tiles a side.
    EXPECT_EQ(CHex::FittedTileSize(1, 10000), 3);
    EXPECT_EQ(CountInLog("AI tile size 1 gives over 4096 tiles a side; 3 used"), 1);
    // TheHex follows the life of the grid: it is set while one exists and null once it is
    // destroyed.
    TheMap.aiGrid.reset();
    EXPECT_EQ(TheHex, nullptr);
}

TEST_F(HexGridTest, TileLookups) {
    EXPECT_EQ(Grid().TileIndexAt(FixedVec2::FromInts(250, 120)), 2 * 40 + 1);
    // Off the map the index is 0, the same as for tile (0, 0). TileAt returns null there, so it is
    // the one to ask when the difference matters.
    EXPECT_EQ(Grid().TileIndexAt(FixedVec2::FromInts(-150, 120)), 0);
    EXPECT_EQ(Grid().TileIndexAt(FixedVec2::FromInts(4100, 120)), 0);
    HexXY xy;
    EXPECT_EQ(Grid().TileAt(FixedVec2::FromInts(250, 3999), &xy), Grid().Tile(2, 39));
    EXPECT_EQ(xy, (HexXY{2, 39}));
    EXPECT_EQ(Grid().TileAt(FixedVec2::FromInts(250, 4000)), nullptr);
    EXPECT_EQ(Grid().TileCentre(2 * 40 + 1), At(2, 1));
}

TEST_F(HexGridTest, MarksPerStampCode) {
    struct Case {
        int32_t code;
        bool atDestination;
        bool commander;
        bool artillery;
        uint8_t marks; // slot 0 of the tile; 0 = no occupant
        bool front;
        bool listed;
    };
    // The marks add up from bits: 0x01 for side 1, 0x04 for the body and 0x08 for the front, so a
    // body that is also front gives 0x0D. A commander turns 0x05 into 0x85 and artillery turns it
    // into 0x45, while codes 13 and 14 give 0x10 plus the side.
    const Case cases[] = {
        {1, false, false, false, 0x05, false, true},   {2, false, false, false, 0x05, true, true},
        {11, false, false, false, 0x05, true, true},   {5, false, false, false, 0x00, false, true},
        {5, true, false, false, 0x05, false, true},    {5, true, true, false, 0x00, false, true},
        {0, true, false, true, 0x05, false, true},     {6, false, false, false, 0x0D, true, true},
        {7, false, false, false, 0x0D, false, true},   {8, false, false, false, 0x25, false, true},
        {10, false, false, false, 0x00, false, true},  {12, false, true, true, 0x00, false, true},
        {13, false, false, false, 0x11, false, false}, {14, false, false, false, 0x11, false, true},
        {1, false, true, false, 0x85, false, true},    {1, false, false, true, 0x45, false, true},
    };
    for (const Case& c : cases) {
        // Every case stamps the same unit on the same tile, so marks of the previous case would be
        // taken for its own.
        Grid().ClearAll();
        HexTileList list{};
        Grid().StampUnit(7, 1, c.code, Facing(10, 10, 1, 0), list, c.atDestination, c.commander,
                         c.artillery);
        EXPECT_EQ(T(10, 10).marks[0], c.marks) << "code " << c.code;
        EXPECT_EQ(T(10, 10).occupants[0], c.marks ? 7 : 0) << "code " << c.code;
        // The unit faces +x, so its front falls on the tiles at x = 11, 12 and 13.
        for (int x = 11; x <= 13; ++x) {
            EXPECT_EQ(T(x, 10).marks[0], c.front ? 0x09 : 0x00) << "code " << c.code << " x " << x;
        }
        EXPECT_EQ(T(14, 10).marks[0], 0) << "three front tiles";
        // The list starts zeroed, so a code that lists nothing leaves (0, 0) in its first entry.
        EXPECT_EQ(list[0] == (HexXY{10, 10}), c.listed) << "code " << c.code;
    }
}

TEST_F(HexGridTest, ListsOffsetsAndTheReservedDestination) {
    HexTileList list = Line(3, 2, 10, 10, 3);
    EXPECT_EQ(list[0], (HexXY{10, 10}));
    // An offset is the first tile minus the later one: (10, 10) - (10, 11) = (0, -1).
    EXPECT_EQ(list[1], (HexXY{0, -1}));
    EXPECT_EQ(list[2], (HexXY{0, -2}));
    EXPECT_EQ(list[3], (HexXY{}));
    EXPECT_EQ(T(10, 11).marks[0], kMarkBody | kMarkOtherSide);
    // Each listed tile is placed by subtracting its offset from the destination, so (0, -2) lands
    // on y = 20 + 2 = 22.
    Grid().StampUnit(3, 2, 13, Facing(20, 20, 1, 0), list, false, false, false);
    EXPECT_EQ(T(20, 20).marks[0], 0x12);
    EXPECT_EQ(T(20, 21).marks[0], 0x12) << "list tiles placed at the destination";
    EXPECT_EQ(T(20, 22).marks[0], 0x12);
    EXPECT_EQ(list[3], (HexXY{})) << "code 13 adds no tile";
    Grid().StampUnit(3, 2, 1, Facing(-1, 5, 1, 0), list, false, false, false);
    EXPECT_EQ(list[3], (HexXY{})) << "off the map nothing is recorded";
}

TEST_F(HexGridTest, AFifthUnitIsNotRecordedAndClearingShiftsTheSlots) {
    for (int32_t id = 1; id <= 5; ++id) {
        Stand(id, 1, 10, 10);
    }
    EXPECT_EQ(T(10, 10).occupants[3], 4);
    // Removing slot 1 moves units 3 and 4 down by one, so the used slots stay together and the
    // freed last one is zeroed with its marks.
    Grid().ClearUnit(2, OneTile(10, 10));
    EXPECT_EQ(T(10, 10).occupants[0], 1);
    EXPECT_EQ(T(10, 10).occupants[1], 3);
    EXPECT_EQ(T(10, 10).occupants[2], 4);
    EXPECT_EQ(T(10, 10).occupants[3], 0);
    EXPECT_EQ(T(10, 10).marks[3], 0);

    const HexTileList alone = Stand(9, 1, 12, 12);
    Grid().Tile(12, 12)->g = 55;
    Grid().ClearUnit(9, alone);
    EXPECT_EQ(T(12, 12).occupants[0], 0);
    EXPECT_EQ(T(12, 12).g, 0) << "an only occupant's tile is zeroed whole";
}

TEST_F(HexGridTest, FreeEnterableAndCrowded) {
    Stand(2, 1, 10, 10);          // friend's body
    Stand(3, 2, 12, 10);          // enemy's body
    Stand(4, 1, 14, 10, 1, true); // friendly artillery
    HexTileList cmd{};
    Grid().StampUnit(5, 1, 1, Facing(16, 10, 1, 0), cmd, false, true, false);  // commander
    // This unit faces +y, so its front covers (18, 11) to (18, 13); the checks on (18, 12) below
    // rely on that.
    Grid().StampUnit(6, 2, 6, Facing(18, 10, 0, 1), cmd, false, false, false); // enemy charge
    struct Case {
        int x;
        bool freeForSide1;
        bool enterPlain;
        bool enterCommander;
    };
    // A friend's body stops a plain unit but not a commander, and an enemy's body does the
    // reverse. Friendly artillery and a friendly commander stop neither, though their tiles do not
    // count as free.
    for (const Case& c :
         {Case{10, false, false, true}, Case{12, false, true, false}, Case{14, false, true, true},
          Case{16, false, true, true}, Case{20, true, true, true}}) {
        const HexTileList none{};
        EXPECT_EQ(Grid().FootprintFree({static_cast<int16_t>(c.x), 10}, 1, 1, none), c.freeForSide1)
            << c.x;
        EXPECT_EQ(Grid().Enterable(c.x, 10, 1, 1, false), c.enterPlain) << c.x;
        EXPECT_EQ(Grid().Enterable(c.x, 10, 1, 1, true), c.enterCommander) << c.x;
    }
    EXPECT_FALSE(Grid().Enterable(18, 12, 1, 1, true)) << "a commander avoids front tiles";
    EXPECT_TRUE(Grid().Enterable(10, 10, 2, 1, false)) << "its own tile";
    EXPECT_FALSE(Grid().Enterable(40, 10, 1, 1, true)) << "off the grid";
    EXPECT_TRUE(Grid().CanStandAt(At(20, 10), 1, 1, HexTileList{}));
    // Tile 2 is on the grid and empty, but the play area starts at tile 4.
    EXPECT_FALSE(Grid().CanStandAt(At(2, 10), 1, 1, HexTileList{})) << "outside the play area";
    EXPECT_TRUE(Grid().IsFrontTile(At(18, 12)));
    EXPECT_FALSE(Grid().IsFrontTile(At(17, 10)));

    // Crowding: four tiles each holding only a friend with a lower id and a
    // plain side mark (a moving unit's slot).
    HexTileList four = OneTile(30, 30);
    four[1] = {0, -1};
    four[2] = {0, -2};
    four[3] = {0, -3};
    for (int y = 30; y <= 33; ++y) {
        Stand(3, 1, 30, y, 5);
        // Code 5 away from the destination records no occupant, so the slot is filled by hand.
        Grid().Tile(30, y)->occupants[0] = 3;
        Grid().Tile(30, y)->marks[0] = kMarkSide1;
    }
    EXPECT_TRUE(Grid().IsCrowded(At(30, 30), 8, 1, four));
    EXPECT_FALSE(Grid().IsCrowded(At(30, 30), 2, 1, four)) << "friends with higher ids";
    Grid().Tile(30, 33)->marks[0] |= kMarkBody;
    EXPECT_FALSE(Grid().IsCrowded(At(30, 30), 8, 1, four)) << "three tiles are not a crowd";
}

TEST_F(HexGridTest, FreeSpotSearchGoesRingByRingAndSkipsTheStart) {
    FixedVec2 pos = At(10, 10);
    EXPECT_TRUE(Grid().FindFreeSpotNear(pos, 1, 1, HexTileList{}));
    EXPECT_EQ(pos, At(9, 11)) << "ring 1 starts with row y + 1 at x - 1";
    for (int x = 9; x <= 11; ++x) {
        // The blockers carry id 20 and the search asks for unit 1, so their tiles are not taken
        // for its own.
        Stand(20, 1, x, 11);
    }
    pos = At(10, 10);
    EXPECT_TRUE(Grid().FindFreeSpotNear(pos, 1, 1, HexTileList{}));
    EXPECT_EQ(pos, At(9, 9)) << "then y - 1";
    for (int x = 9; x <= 11; ++x) {
        Stand(20, 1, x, 9);
    }
    pos = At(10, 10);
    EXPECT_TRUE(Grid().FindFreeSpotNear(pos, 1, 1, HexTileList{}));
    EXPECT_EQ(pos, At(11, 10)) << "then the column x + 1";
    Stand(20, 1, 11, 10);
    Stand(20, 1, 9, 10);
    pos = At(10, 10);
    EXPECT_TRUE(Grid().FindFreeSpotNear(pos, 1, 1, HexTileList{}));
    // Ring 2 keeps the order of ring 1: row y + 2 first, starting at x - 2, which is (8, 12).
    EXPECT_EQ(pos, At(8, 12)) << "ring 2; the free start tile is never taken";
    // The nearest tile of the play area, (4, 4), is three rings away, and the search gives up
    // before reaching it.
    pos = At(1, 1);
    EXPECT_FALSE(Grid().FindFreeSpotNear(pos, 1, 1, HexTileList{}));
}

TEST_F(HexGridTest, FootprintsOverlapAndDistance) {
    const HexTileList a = Line(1, 1, 10, 10, 3);
    const HexTileList b = Line(2, 1, 10, 12, 3);
    const HexTileList c = Line(3, 1, 15, 10, 2);
    // a covers y = 10 to 12 and b covers 12 to 14, so they share only (10, 12). Their offsets are
    // identical, so the overlap shows only once these are turned into map tiles.
    EXPECT_TRUE(CHex::FootprintsOverlap(a, b));
    EXPECT_FALSE(CHex::FootprintsOverlap(a, c));
    // The zeroed entries of an empty list must not be read as tile (0, 0).
    EXPECT_FALSE(CHex::FootprintsOverlap(a, HexTileList{}));
    // The closest pair is (10, 10) and (15, 10), five tiles of 100 units apart.
    EXPECT_EQ(FixedPos::ToInt(Grid().ListDistance(a, c)), 500);
}

} // namespace
