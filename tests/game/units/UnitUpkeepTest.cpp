/*
 * Checks the upkeep a unit does on itself and on the map: its outline, the ground under it, its
 * hold on a fort, the hex tiles it stamps and its tie to a brigade. Each test builds units from
 * order-of-battle rows, sets fields directly, calls UpdateMove, UpdateMapCells or ToggleDetach and
 * reads the result back from the unit or from the shared TheMap and TheHex. UpdateMove does its
 * outline work only when m_figureRefreshTicks has run out, so a test that needs a second refresh
 * must zero that count first.
 */
#include "game/app/shared/CommandVocabulary.h"
#include "game/units/CUnitBrig.h"
#include "tests/game/units/MapFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

class UnitUpkeepTest : public MapFixture {
protected:
    // Counts slots and not tiles: a slot needs both a mark and this unit's id, so an id beside a
    // zero mark is left out. Occupants are 16 bits wide, hence the cast of the id.
    static int Marked(const CUnit& unit) {
        int marked = 0;
        for (const HexTile& tile : TheHex->tiles) {
            for (int k = 0; k < kHexSlots; ++k) {
                const uint16_t occupant = tile.occupants[k];
                marked += tile.marks[k] && occupant == static_cast<uint16_t>(unit.m_id) ? 1 : 0;
            }
        }
        return marked;
    }
};

// With one figure all four extremes start at the lead. Opening them must leave two distinct
// points, or the outline would have no size.
TEST_F(UnitUpkeepTest, AOneFigureOutlineIsOpenedByTwoYards) {
    RecordingUnit* unit = Regiment(RowAt(1500, 1500, 1));
    unit->m_figureCount = 1;
    unit->UpdateMove(10);
    const auto& e = unit->m_extremes;
    const FixedVec2 lead = FixedVec2::FromInts(1500, 1500);
    // Each test reads the points as already opened: the lowest moves off the
    // leftmost, the highest off the rightmost.
    EXPECT_EQ(e[0], lead);
    EXPECT_EQ(e[1], FixedVec2::FromInts(1504, 1496));
    EXPECT_EQ(e[2], lead);
    EXPECT_EQ(e[3], FixedVec2::FromInts(1504, 1496));
    EXPECT_EQ(unit->m_figureRefreshTicks, 360);
    unit->UpdateMove(10);
    // The second call only counts down by the ticks passed in, 360 - 10 = 350, and leaves the
    // outline alone.
    EXPECT_EQ(unit->m_figureRefreshTicks, 350);
}

// Figure 0 is the lead. At x 1000 it lies well left of the row around 1500, so it is the leftmost
// point exactly when it is counted in.
TEST_F(UnitUpkeepTest, TheLeadIsPartOfTheOutlineOfFourFiguresNotFive) {
    for (const int figures : {4, 5}) {
        RecordingUnit* unit = Regiment(RowAt(1500, 1500, 60));
        unit->m_figureCount = static_cast<int16_t>(figures);
        // The lead far out on the left, a little behind the front rank.
        unit->m_men[0].pose.position = FixedVec2::FromInts(1000, 1490);
        unit->UpdateMove(10);
        EXPECT_EQ(unit->m_extremes[0].x == FixedPos::FromInt(1000), figures == 4) << figures;
    }
}

TEST_F(UnitUpkeepTest, TheOutlineRefreshTakesTheBrushAndDropsCoverOrders) {
    RecordingUnit* unit = Regiment(RowAt(4300, 4300, 60));
    unit->m_orderCover = FixedPos::FromInt(50);
    unit->UpdateMove(10);
    EXPECT_EQ(unit->m_cell, TheMap.brushes[kWoods].get());
    // The order's cover value of 50 is replaced by -1, which stands for no cover order.
    EXPECT_EQ(unit->m_orderCover, FixedPos::FromInt(-1));
}

TEST_F(UnitUpkeepTest, AUnitInAFortTakenByTheEnemyLosesItsHold) {
    RecordingUnit* unit = Regiment(RowAt(2200, 5200, 60));
    MapBrush& fort = *TheMap.brushes[kFort];
    // The row places the regiment inside the fort, and it holds the fort from the moment it is
    // built.
    ASSERT_TRUE(unit->m_flags & kWorkHoldingFort);
    ASSERT_EQ(FindFortByUnit(unit->m_id), &fort);
    unit->UpdateMove(10);
    EXPECT_TRUE(unit->m_flags & kWorkHoldingFort) << "its own side's fort";
    fort.holdingSide = 2;
    // The first call left the countdown running. Without this zero the next call would just count
    // down and never look at the fort's new side.
    unit->m_figureRefreshTicks = 0;
    unit->UpdateMove(10);
    EXPECT_FALSE(unit->m_flags & kWorkHoldingFort);
    // Both ends of the hold must go together: the unit's flag, the fort's link to the unit and the
    // garrison count.
    EXPECT_EQ(FindFortByUnit(unit->m_id), nullptr);
    EXPECT_EQ(fort.garrisonMen, 0);
}

TEST_F(UnitUpkeepTest, RoutedAndHiddenUnitsStampNoTile) {
    RecordingUnit* unit = Regiment(RowAt(1500, 1500, 60));
    unit->UpdateMapCells();
    EXPECT_FALSE(TileListEmpty(unit->m_tiles));
    const int marked = Marked(*unit);
    EXPECT_GT(marked, 0);
    unit->m_state = 12;
    unit->UpdateMapCells();
    EXPECT_TRUE(TileListEmpty(unit->m_tiles));
    // The state goes back to 1 so that the hidden flag alone is what empties the list.
    unit->m_state = 1;
    unit->m_hidden = true;
    unit->UpdateMapCells();
    EXPECT_TRUE(TileListEmpty(unit->m_tiles));
    // Emptying the unit's list does not wipe the marks on the tiles, so the count stays at what
    // the first call stamped.
    EXPECT_EQ(Marked(*unit), marked);
}

TEST_F(UnitUpkeepTest, AMovingUnitKeepsItsOldTilesAndReservesItsDestination) {
    RecordingUnit* unit = Regiment(RowAt(1500, 1500, 60));
    unit->m_destination.position = FixedVec2::FromInts(4000, 1500);
    unit->UpdateMapCells();
    // A copy, so that later stamps can be compared with the first one.
    const HexTileList first = unit->m_tilesPrev;
    EXPECT_FALSE(TileListEmpty(first));
    EXPECT_EQ(first, unit->m_tiles);
    const HexTile* goal = TheHex->TileAt(unit->m_destination.position);
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(goal->marks[0] & kMarkDestination);
    // Later stamps on the way keep the reservation's tiles.
    for (ManRecord& figure : unit->m_men)
        figure.pose.position.x += FixedPos::FromInt(1500);
    // The figures have gone from about x 1500 to 3000, still short of the goal at 4000, so m_tiles
    // changes while m_tilesPrev must not.
    unit->UpdateMapCells();
    EXPECT_EQ(unit->m_tilesPrev, first);
    EXPECT_NE(unit->m_tiles, first);
}

TEST_F(UnitUpkeepTest, ToggleDetachLeavesAndRejoinsTheBrigade) {
    OobRow brigadeRow = RowAt(1500, 1300, 10, "1,1,1,1,1,0");
    brigadeRow.unitClass = "BRIGADEHQ";
    brigadeRow.formation = "Headquarters Staff";
    auto* brigade = dynamic_cast<CUnitBrig*>(Build({brigadeRow.Text()}));
    ASSERT_NE(brigade, nullptr);
    RecordingUnit* unit = Regiment(RowAt(1500, 1500, 60));
    // The link runs both ways and is made by hand: the unit points to its superior, and AddSub
    // enters it in the brigade's list.
    unit->m_superior = brigade;
    CUnitBrig::AddSub(*brigade, unit, true);

    // Leaving: stop, then detach.
    unit->m_followUnit = brigade;
    EXPECT_TRUE(unit->ToggleDetach());
    EXPECT_EQ(unit->m_followUnit, nullptr);
    EXPECT_EQ(unit->m_guardMode, 3);
    EXPECT_EQ(unit->orders, (std::vector<int32_t>{CmdStop, CmdDetach}));
    // Rejoining: attach once the detached flag is set.
    unit->orders.clear();
    // Set by hand, because the test's unit records the orders it is given and the flag would
    // otherwise stay clear.
    unit->m_unitFlags |= kUnitDetached;
    EXPECT_TRUE(unit->ToggleDetach());
    EXPECT_EQ(unit->m_guardMode, 0);
    EXPECT_EQ(unit->orders, (std::vector<int32_t>{17}));
    // Already detached: no second "detach".
    unit->orders.clear();
    // The rejoin left m_guardMode at 0, so this call leaves again. The detached flag is still set,
    // so just the stop is sent.
    EXPECT_TRUE(unit->ToggleDetach());
    EXPECT_EQ(unit->orders, (std::vector<int32_t>{CmdStop}));
    // A unit with a duplicate of itself under the brigade rejoins.
    unit->orders.clear();
    // Guard mode 0 would normally mean leaving. The duplicate added below turns the same call into
    // a rejoin.
    unit->m_guardMode = 0;
    RecordingUnit* half = Regiment(RowAt(1600, 1500, 30, "1,1,1,1,1,2"));
    half->m_primaryId = unit->m_id;
    CUnitBrig::AddSub(*brigade, half, false);
    EXPECT_TRUE(unit->ToggleDetach());
    EXPECT_EQ(unit->orders, (std::vector<int32_t>{17}));
    // The duplicate itself rejoins too.
    unit->m_unitFlags &= static_cast<uint8_t>(~kUnitDetached);
    EXPECT_TRUE(half->ToggleDetach());
    // Neither unit has the detached flag now, so the call succeeds without an attach order.
    EXPECT_TRUE(half->orders.empty());
}

} // namespace
} // namespace unittest
