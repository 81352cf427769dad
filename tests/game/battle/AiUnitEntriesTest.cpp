// The unit, courier and campaign callbacks that do more than hand a field
// over: key levels, path walks, near-list distances, pose addresses,
// guarded setters, and towns near a unit.
#include "game/battle/SbcCampaign.h"
#include "game/foundation/kdtree/KdTree.h"
#include "game/map/MapCells.h"
#include "game/map/MapDecor.h"
#include "game/map/MapTypes.h"
#include "game/map/UnitAttributeTable.h"
#include "tests/game/battle/AiEntriesFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

namespace unittest {
namespace {

class AiUnitEntries : public AiEntriesFixture {};

// Asking for byte -1 gives the depth of the unit in the order of battle instead of a stored byte.
// It matches the zero-based position of the last non-zero byte of the key.
TEST_F(AiUnitEntries, KeyByteMinusOneIsTheCommandLevel) {
    const struct {
        const char* unit;
        int32_t level;
    } cases[] = {{"SIDE", 0}, {"ARMY", 1}, {"DIV", 3}, {"B1", 4}, {"B1R1", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(table.AiUnitKeyByte(HandleOf(Named(c.unit)), -1), c.level) << c.unit;
    // These keys separate position from value. The last non-zero byte of B1's new key is 2, but it
    // sits at index 4, so the level is 4; index 2 of the same key reads the plain byte, 3.
    Named("DIV")->m_key = OobKey{{1, 2, 3, 1, 0, 0}};
    Named("B1")->m_key = OobKey{{1, 2, 3, 1, 2, 0}};
    EXPECT_EQ(table.AiUnitKeyByte(HandleOf(Named("DIV")), -1), 3);
    EXPECT_EQ(table.AiUnitKeyByte(HandleOf(Named("B1")), -1), 4);
    EXPECT_EQ(table.AiUnitKeyByte(HandleOf(Named("B1")), 2), 3);
}

TEST_F(AiUnitEntries, FollowPathRunsOnWayPointsNoSearchBuilt) {
    CUnit* regiment = Named("B1R1");
    // The destination and the single way point are the same spot, 600 map units along positive x
    // from the regiment, so the regiment has a path to follow without any search.
    const FixedVec2 far = regiment->Location() + FixedVec2{FixedPos::FromInt(600), FixedPos{}};
    regiment->m_destination.position = far;
    regiment->m_waypoints = {far};
    // Both bits are cleared first, so the checks below show what the call itself did: it set 0x20
    // and did not ask for route tiles.
    regiment->m_flags &= ~(kWorkRouteTiles | 0x20u);
    table.AiUnitFollowPath(HandleOf(regiment));
    EXPECT_NE(regiment->m_flags & 0x20u, 0u);
    EXPECT_EQ(regiment->m_flags & kWorkRouteTiles, 0u);
    // Passing 2 answers the state that the path call left in bit 5 (0x20), while passing 0 answers
    // 0. The query therefore comes before the 0.
    EXPECT_EQ(table.AiUnitFlag5(HandleOf(regiment), 2), 1);
    EXPECT_EQ(table.AiUnitFlag5(HandleOf(regiment), 0), 0);
}

TEST_F(AiUnitEntries, NearListDistancesAreWrittenOnlyAsEachListSays) {
    CUnit* regiment = Named("B1R1");
    CUnit* enemy = Enemy();
    // Both lists start empty, and 77 is a marker that no lookup would produce here. It tells an
    // untouched out value from a written 0, which matters to callers that reuse the variable after
    // a failed lookup.
    regiment->m_targets.Clear();
    regiment->m_enemiesSeen.Clear();
    int32_t yards = 77;
    EXPECT_EQ(table.AiNearList2DistanceTo(HandleOf(regiment), HandleOf(enemy), &yards), 0);
    EXPECT_EQ(yards, 77) << "list 2 leaves the out value";
    EXPECT_EQ(table.AiNearList1DistanceTo(HandleOf(regiment), HandleOf(enemy), &yards), 0);
    EXPECT_EQ(yards, 0) << "list 1 writes 0";
    // An empty list answers -1, so that it cannot be mistaken for a target at zero yards.
    EXPECT_EQ(table.AiNearList1ClosestYards(HandleOf(regiment)), -1);
    // Two map units to the yard.
    Target(*regiment, *enemy, FixedPos::FromInt(600));
    // List 1 holds map units, so its 600 is answered as 300 yards, whereas list 2 is given yards
    // directly. The second add names the same enemy at 400, and the 250 already listed survives
    // it.
    table.AiNearList2Add(HandleOf(regiment), HandleOf(enemy), 250);
    table.AiNearList2Add(HandleOf(regiment), HandleOf(enemy), 400);
    EXPECT_EQ(table.AiNearList1DistanceTo(HandleOf(regiment), HandleOf(enemy), &yards), 1);
    EXPECT_EQ(yards, 300);
    EXPECT_EQ(table.AiNearList2DistanceTo(HandleOf(regiment), HandleOf(enemy), &yards), 1);
    EXPECT_EQ(yards, 250) << "a nearer listed distance stays";
    EXPECT_EQ(table.AiNearList2Closest(HandleOf(regiment)), HandleOf(enemy));
    EXPECT_EQ(table.AiNearList2ClosestYards(HandleOf(regiment)), 250);
    VuxUnit* next = nullptr;
    // Rewind answers the unit itself and starts the walk over. The distance pointer of Next may be
    // null, and the second Next answers 0 because adding the same enemy twice left a single entry.
    EXPECT_EQ(table.AiNearList2Rewind(HandleOf(regiment)), HandleOf(regiment));
    EXPECT_EQ(table.AiNearList2Next(HandleOf(regiment), &next, nullptr), 1);
    EXPECT_EQ(next, HandleOf(enemy));
    EXPECT_EQ(table.AiNearList2Next(HandleOf(regiment), &next, &yards), 0);
    // List 3 keeps squares.
    regiment->m_friendsNear.Clear();
    // 40000 is the square of 200 map units, and 200 units are 100 yards. The closest entry is
    // refreshed after the add, before it is asked for.
    regiment->m_friendsNear.Add(Named("B1R2")->m_id, FixedPos::FromInt(40000));
    regiment->m_friendsNear.UpdateClosest();
    EXPECT_EQ(table.AiNearList3ClosestYards(HandleOf(regiment)), 100);
    EXPECT_EQ(table.AiNearList3Empty(HandleOf(regiment)), 0);
}

// These entries hand out addresses inside the unit rather than copies, so the checks compare
// pointers. A caller that keeps one sees later changes, and the pointer is good only as long as
// the unit's storage is. A unit's location is the pose of its first man.
TEST_F(AiUnitEntries, PoseEntriesAnswerTheUnitsOwnFields) {
    CUnit* regiment = Named("B1R1");
    CUnit* brigade = Named("B1");
    EXPECT_EQ(table.AiUnitLocation(HandleOf(regiment)),
              reinterpret_cast<VuxPose*>(&regiment->m_men[0].pose));
    EXPECT_EQ(table.AiUnitDestination(HandleOf(regiment)),
              reinterpret_cast<VuxPose*>(&regiment->m_destination));
    EXPECT_NE(table.AiUnitLocation(HandleOf(regiment)), table.AiUnitLocation(HandleOf(brigade)));
    // The courier unit answers for its rider.
    EXPECT_EQ(table.AiUnitDestination(HandleOf(Named("RIDER"))),
              reinterpret_cast<VuxPose*>(&rider->m_destination));
    // For a courier the two destination entries differ: the plain one leads to the rider's field,
    // the own one stays with the unit that was asked.
    EXPECT_EQ(table.AiUnitOwnDestination(HandleOf(Named("RIDER"))),
              reinterpret_cast<VuxPose*>(&Named("RIDER")->m_destination));
}

// Entries 65 and 66 name the compass quarter of a unit or a pose seen from
// the unit; 206 whether the unit's state is an active one.
TEST_F(AiUnitEntries, CompassQuartersAndActivityAnswerFromTheUnit) {
    CUnit* regiment = Named("B1R1");
    CUnit* other = Named("B2R1");
    const FixedVec2 from = regiment->FormationAnchor().position;
    const int32_t d = 2000;
    std::set<int32_t> quarters;
    // The four points lie 2000 units from the formation anchor, one along each axis direction. The
    // same point is given once as a pose and once as the first man of another unit, and both
    // entries must agree on it.
    for (const FixedVec2 offset : {FixedVec2::FromInts(d, 0), FixedVec2::FromInts(0, d),
                                   FixedVec2::FromInts(-d, 0), FixedVec2::FromInts(0, -d)}) {
        VuxPose pose{};
        WritePoint(&pose.position, from + offset);
        const int32_t quarter = table.AiCompassQuarterOf(HandleOf(regiment), &pose);
        other->m_men[0].pose.position = from + offset;
        EXPECT_EQ(table.AiUnitCompassQuarter(HandleOf(regiment), HandleOf(other)), quarter);
        // The set gathers the answers without fixing which side gets which number. Four different
        // values from 0 to 3 prove that no two sides share a quarter.
        quarters.insert(quarter);
    }
    EXPECT_EQ(quarters, (std::set<int32_t>{0, 1, 2, 3})) << "each side its own quarter";
    EXPECT_EQ(table.AiUnitCompassQuarter(HandleOf(regiment), nullptr),
              table.AiCompassQuarterOf(HandleOf(regiment), nullptr))
        << "both answer for the point ahead";
    // Only the asking unit is required: a null target falls back to the point ahead, but a null
    // unit answers 0, which is also a valid quarter.
    EXPECT_EQ(table.AiUnitCompassQuarter(nullptr, HandleOf(other)), 0);

    // Among the states tried, 1, 4 and 7 count as active. The inactive ones lie between and around
    // them, so a simple range check would not do.
    const struct {
        int32_t state;
        int32_t active;
    } states[] = {{0, 0}, {1, 1}, {4, 1}, {5, 0}, {6, 0}, {7, 1}, {9, 0}, {12, 0}};
    for (const auto& c : states) {
        regiment->m_state = c.state;
        EXPECT_EQ(table.AiUnitIsActive(HandleOf(regiment)), c.active) << "state " << c.state;
    }
    EXPECT_EQ(table.AiUnitIsActive(nullptr), 0);
}

TEST_F(AiUnitEntries, SettersKeepToTheirRanges) {
    auto* battery = static_cast<CArty*>(Named("GUNS"));
    battery->m_munition = 2;
    // Values outside the range are not stored and the call answers the munition already set, here
    // 2. Passing -1 therefore works as a plain read, while 0 is a real choice and is stored.
    for (const int32_t v : {-1, 4, -2, 1 << 30})
        EXPECT_EQ(table.AiArtyMunition(HandleOf(battery), v), 2) << v;
    EXPECT_EQ(table.AiArtyMunition(HandleOf(battery), 0), 0);

    // The third argument is a new count, used only when the low byte of the second is not zero. A
    // count of 3 is refused with two records held, and so is -1. 0x100 has a zero low byte, so it
    // reads and leaves 2 in place.
    EXPECT_EQ(table.AiCourierOrderCount(HandleOf(rider), 1, 3), 2) << "only two records held";
    EXPECT_EQ(table.AiCourierOrderCount(HandleOf(rider), 1, -1), 2);
    EXPECT_EQ(table.AiCourierOrderCount(HandleOf(rider), 0, 1), 2) << "a zero low byte reads";
    EXPECT_EQ(table.AiCourierOrderCount(HandleOf(rider), 0x100, 1), 2);
    EXPECT_EQ(table.AiCourierOrderCount(HandleOf(rider), 1, 1), 1);
    // The count is now 1, yet index 1 still gives the second record: lookups go by the records
    // held, not by the count.
    EXPECT_EQ(table.AiCourierOrder(HandleOf(rider), 1),
              reinterpret_cast<VuxCommand*>(&rider->m_orders[1]));
    // Freeing drops the records as well as the count, so index 0 answers null afterwards. This has
    // to follow the checks that need the records.
    table.AiCourierFreeOrders(HandleOf(rider));
    EXPECT_EQ(table.AiCourierHasOrders(HandleOf(rider)), 0);
    EXPECT_EQ(table.AiCourierOrderCount(HandleOf(rider), 0, 0), 0);
    EXPECT_EQ(table.AiCourierOrder(HandleOf(rider), 0), nullptr);

    CUnit* regiment = Named("B1R1");
    // The answer is 0 or 1 for the flag as it stands after the call, not the argument passed: 7
    // answers 1.
    EXPECT_EQ(table.AiUnitShaken(HandleOf(regiment), 1), 1);
    EXPECT_NE(regiment->m_unitFlags & kUnitShaken, 0);
    EXPECT_EQ(table.AiUnitShaken(HandleOf(regiment), 7), 1);
    EXPECT_EQ(table.AiUnitShaken(HandleOf(regiment), 0), 0);
    // Zero is an ordinary value here, unlike -1, which stores nothing and answers the 9 set just
    // before.
    EXPECT_EQ(table.AiUnitAiValue(HandleOf(regiment), 0), 0);
    EXPECT_EQ(table.AiUnitAiValue(HandleOf(regiment), 9), 9);
    EXPECT_EQ(table.AiUnitAiValue(HandleOf(regiment), -1), 9);
}

TEST_F(AiUnitEntries, BelowStrengthWithNoMarginAtTheFirstLoss) {
    CUnit* regiment = Named("B1R1");
    // params[3] acts as the percentage of starting men a unit may lose. It belongs to the unit's
    // type, so it is changed there and not on the regiment. At 0 a full unit passes and the first
    // man lost puts it below.
    regiment->m_classType->type->params[3] = 0;
    regiment->m_menNow = regiment->m_menStart;
    EXPECT_EQ(table.AiUnitBelowStrength(HandleOf(regiment)), 0);
    regiment->m_menNow -= 1;
    EXPECT_EQ(table.AiUnitBelowStrength(HandleOf(regiment)), 1);
    // With 50, losing half is still allowed and one man more is not: of 100 men, 50 would pass and
    // 49 would be below strength.
    regiment->m_classType->type->params[3] = 50;
    regiment->m_menNow = regiment->m_menStart / 2;
    EXPECT_EQ(table.AiUnitBelowStrength(HandleOf(regiment)), 0);
    regiment->m_menNow -= 1;
    EXPECT_EQ(table.AiUnitBelowStrength(HandleOf(regiment)), 1);
}

TEST_F(AiUnitEntries, NearUnitsOfACommanderSaturateAndANegativeSquareIsZero) {
    CUnit* brigade = Named("B1");
    brigade->m_friendsNear.Clear();
    // The list keeps squared map units, so 40000 means 200 units, while the limit passed in is in
    // square yards. The last argument is how many units must be near enough.
    brigade->m_friendsNear.Add(Named("B1R1")->m_id, FixedPos::FromInt(40000));
    // One square yard is four square map units, so converting the largest int32_t would overflow.
    // The limit has to saturate, or a huge radius would find nobody.
    int32_t sq = INT32_MAX;
    EXPECT_EQ(table.AiHqEnoughNearUnits(HandleOf(brigade), &sq, 1), 1);
    // A negative square counts as a radius of zero, which leaves out the unit 200 units away.
    sq = -100;
    EXPECT_EQ(table.AiHqEnoughNearUnits(HandleOf(brigade), &sq, 1), 0);
    // The comparison is strict. 10000 square yards is 100 yards or 200 units, exactly the listed
    // distance, and fails; 101 yards is 202 units and passes.
    sq = 10000;
    EXPECT_EQ(table.AiHqEnoughNearUnits(HandleOf(brigade), &sq, 1), 0)
        << "200 units away, 200 units max";
    sq = 101 * 101;
    EXPECT_EQ(table.AiHqEnoughNearUnits(HandleOf(brigade), &sq, 1), 1);
    // Without a limit the answer is 0, not a search of unlimited range.
    EXPECT_EQ(table.AiHqEnoughNearUnits(HandleOf(brigade), nullptr, 1), 0);
}

// Campaign towns on the cell corners (2, 3), (4, 3) and (6, 3); the regiment
// stands `offset` map units east of the first.
class AiCampaignTowns : public AiEntriesFixture {
protected:
    // The base set-up runs first because the body already uses TheUnitList.mapDecor and the named
    // units.
    void SetUp() override {
        AiEntriesFixture::SetUp();
        MapDecor& decor = *TheUnitList.mapDecor;
        decor.townIndex = std::make_unique<KdTree>();
        for (const int x : {2, 4, 6}) {
            auto town = std::make_unique<CampaignTown>();
            town->name = "TOWN" + std::to_string(x);
            town->cellX = x;
            town->cellY = 3;
            CellToPos(town->position, {x, 3});
            // The search tree and the town map must use the same cell for a town, since a point
            // found in the tree is no use unless it leads to its town.
            decor.townIndex->points.push_back({x, 3, 1});
            decor.towns[{x, 3}] = std::move(town);
        }
        // The tree is built once all three points are in; later additions to the list would need
        // another build.
        decor.townIndex->Build();
        // The entry order differs from the order on the map on purpose of the index tests: entry 0
        // is the farthest town, and the current town is neither of the two listed.
        campaign.townEntries = {{"TOWN6"}, {"TOWN2"}};
        campaign.currentTownName = "TOWN4";
        campaign.armies.push_back(CampaignArmy{});
        // The campaign ties an army to its unit by id, so data can be stored for ARMY, whereas
        // CORPS has no entry.
        campaign.armies.back().unitIndex = Named("ARMY")->m_id;
        RunningSbcCampaign = &campaign;
    }
    void TearDown() override {
        // The global points at a member of this fixture, so it is cleared before the base class
        // tears down and before the campaign is destroyed.
        RunningSbcCampaign = nullptr;
        AiEntriesFixture::TearDown();
    }
    CUnit* StandAt(int32_t offset) {
        CUnit* regiment = Named("B1R1");
        // A cell is 1000 map units wide, so corner (2, 3) lies at (2000, 3000), and an offset of 6
        // puts the regiment 3 yards from TOWN2.
        regiment->m_men[0].pose.position = {FixedPos::FromInt(2000 + offset),
                                            FixedPos::FromInt(3000)};
        return regiment;
    }
    VuxTown* Town(int x) const {
        // The town stays owned by the map decorations. The lookup uses at(), so a wrong cell
        // throws instead of adding an empty town.
        return reinterpret_cast<VuxTown*>(TheUnitList.mapDecor->towns.at({x, 3}).get());
    }
    SbcCampaign campaign;
};

TEST_F(AiCampaignTowns, NextTownSkipsATownWithinFourYards) {
    CUnit* regiment = StandAt(6);
    VuxTown* town = nullptr;
    int32_t yards = -5;
    // TOWN2 is 3 yards off and is passed over. TOWN4 lies 4000 - 2006 = 1994 units away, which is
    // 997 yards.
    ASSERT_EQ(table.AiNextTown(HandleOf(regiment), &town, &yards), 1);
    EXPECT_EQ(town, Town(4));
    EXPECT_EQ(yards, 997);
    // The town pointer is input as well as output: handing back the last answer asks for the one
    // after it, and 0 marks the end of the walk.
    ASSERT_EQ(table.AiNextTown(HandleOf(regiment), &town, &yards), 1);
    EXPECT_EQ(town, Town(6));
    EXPECT_EQ(table.AiNextTown(HandleOf(regiment), &town, &yards), 0);
    // A null town starts the walk over. At 10 units, or 5 yards, TOWN2 is far enough to be
    // answered.
    town = nullptr;
    StandAt(10);
    ASSERT_EQ(table.AiNextTown(HandleOf(regiment), &town, &yards), 1);
    EXPECT_EQ(town, Town(2)) << "five yards away";
    EXPECT_EQ(yards, 5);
}

TEST_F(AiCampaignTowns, NearestTownTakesTheSecondOnlyBelowTenYards) {
    int32_t yards = 0;
    // 24 units are 12 yards, so the closest town is taken. At 6 units, or 3 yards, the second
    // closest is answered instead, with its own distance.
    EXPECT_EQ(table.AiNearestTown(HandleOf(StandAt(24)), &yards), Town(2));
    EXPECT_EQ(yards, 12);
    EXPECT_EQ(table.AiNearestTown(HandleOf(StandAt(6)), &yards), Town(4));
    EXPECT_EQ(yards, 997);
    // With no campaign running the answer is null and the distance is left alone, as the -5 shows.
    RunningSbcCampaign = nullptr;
    yards = -5;
    EXPECT_EQ(table.AiNearestTown(HandleOf(StandAt(24)), &yards), nullptr);
    EXPECT_EQ(yards, -5);
}

TEST_F(AiCampaignTowns, TownsByNameAndArmyDataInMemory) {
    // The first entry looks up the campaign's current town by name; the second takes an index into
    // the town entries. Index 2 is one past the end and answers null, as does -1.
    EXPECT_EQ(table.AiFindTown(), Town(4));
    EXPECT_EQ(table.AiFindTown2(0), Town(6));
    EXPECT_EQ(table.AiFindTown2(2), nullptr);
    EXPECT_EQ(table.AiFindTown2(-1), nullptr);
    EXPECT_EQ(table.AiTownPosition(Town(2)),
              reinterpret_cast<VuxPoint*>(&TheUnitList.mapDecor->towns.at({2, 3})->position));
    int marker = 0;
    // Only a unit with an army record in the campaign can carry data, so the call for CORPS stores
    // nothing. The pointer is kept as an integer in the record, which is why it cannot be reached
    // once the campaign is gone.
    table.AiSbcSetArmyData(HandleOf(Named("ARMY")), &marker);
    table.AiSbcSetArmyData(HandleOf(Named("CORPS")), &marker);
    EXPECT_EQ(table.AiSbcArmyData(HandleOf(Named("ARMY"))), &marker);
    EXPECT_EQ(table.AiSbcArmyData(HandleOf(Named("CORPS"))), nullptr);
    EXPECT_EQ(campaign.armies[0].aiData, reinterpret_cast<intptr_t>(&marker));
    RunningSbcCampaign = nullptr;
    EXPECT_EQ(table.AiSbcArmyData(HandleOf(Named("ARMY"))), nullptr);
    EXPECT_EQ(table.AiFindTown(), nullptr);
}

} // namespace
} // namespace unittest

namespace unittest {
namespace {

class AiUnitActions : public AiEntriesFixture {};

TEST_F(AiUnitActions, RoutDropsMoraleAndOrdersTheRoutOnce) {
    CUnit* regiment = Named("B1R1");
    // Both levels start at 4, so the rout must lower the previous one too. If it changed just the
    // current level, the trend would show a fall instead of 0.
    regiment->m_moraleLevel = regiment->m_moraleLevelPrev = 4;
    const uint8_t stateBefore = regiment->m_state;
    EXPECT_EQ(table.AiUnitRout(reinterpret_cast<VuxUnit*>(regiment)), 1);
    EXPECT_EQ(regiment->AttributeLevel(kAttrMorale), 0);
    EXPECT_EQ(regiment->AttributeValue(kAttrMorale),
              App.unitAttributes->LevelValue(kAttrMorale, 0));
    EXPECT_EQ(regiment->m_moraleLevel, 0);
    EXPECT_EQ(regiment->m_moraleLevelPrev, 0);
    EXPECT_EQ(table.AiUnitMoraleTrend(reinterpret_cast<VuxUnit*>(regiment)), 0);
    // The check asks only that the state changed, not which state a rout leads to.
    EXPECT_NE(regiment->m_state, stateBefore);
}

TEST_F(AiUnitActions, PointsAroundTheAnchorSwapWhenTheLeadFacesAbout) {
    CUnit* regiment = Named("B1R1");
    auto* handle = reinterpret_cast<VuxUnit*>(regiment);
    const FixedPose anchor = regiment->FormationAnchor();
    // The entries take whole yards while the pose helpers take map units, so the expected distance
    // is converted once here.
    const FixedPos ten = FixedMul(FixedPos::FromInt(10), UnitsPerYard);
    const struct {
        // This points to a field of the table that itself holds a function pointer. The call below
        // first picks the field from the table and then calls through it.
        void (*VuxAiCallbackTable::*entry)(VuxUnit*, int32_t, VuxPoint*);
        FixedVec2 (*point)(const FixedPose&, FixedPos);
        FixedVec2 (*reversed)(const FixedPose&, FixedPos);
    } cases[] = {
        {&VuxAiCallbackTable::AiUnitPointLeft, FixedPose::PointLeft, FixedPose::PointRight},
        {&VuxAiCallbackTable::AiUnitPointRight, FixedPose::PointRight, FixedPose::PointLeft},
        {&VuxAiCallbackTable::AiUnitPointAhead, FixedPose::PointAhead, FixedPose::PointBehind},
        {&VuxAiCallbackTable::AiUnitPointBehind, FixedPose::PointBehind, FixedPose::PointAhead},
    };
    for (const auto& c : cases) {
        VuxPoint out{};
        // The previous row left the bit set, so it is cleared before each normal case. The anchor
        // was read once before the loop, so both expected points share the same pose.
        regiment->m_men[0].flags &= static_cast<uint8_t>(~kManReversed);
        (table.*c.entry)(handle, 10, &out);
        EXPECT_EQ(ReadPoint(&out), c.point(anchor, ten));
        regiment->m_men[0].flags |= kManReversed;
        (table.*c.entry)(handle, 10, &out);
        EXPECT_EQ(ReadPoint(&out), c.reversed(anchor, ten));
    }
}

TEST_F(AiUnitActions, CoverAndTerrainOfCommandersFortsAndBrushes) {
    CUnit* regiment = Named("B1R1");
    CUnit* brigade = Named("B1");
    MapBrush woods;
    woods.cover = 30;
    woods.terrainValue = 7;
    woods.speedMod = FixedPos::FromDouble(-0.2);
    // Both units stand on the same brush, so any difference between them comes from the unit: the
    // commander gets neither cover nor terrain value from ground that gives the regiment 7.
    regiment->m_cell = brigade->m_cell = &woods;
    const auto cover = [&](CUnit* u) { return table.AiUnitCover(reinterpret_cast<VuxUnit*>(u)); };
    const auto terrain = [&](CUnit* u) {
        return table.AiUnitTerrainValue(reinterpret_cast<VuxUnit*>(u));
    };
    EXPECT_EQ(cover(brigade), 0);
    EXPECT_EQ(terrain(brigade), 0);
    EXPECT_EQ(terrain(regiment), 7);
    EXPECT_EQ(table.AiUnitOnSlowGround(reinterpret_cast<VuxUnit*>(regiment)), 1);
    // Holding a fort overrides the brush: cover and terrain value become 100 in place of its 30
    // and 7.
    regiment->m_flags |= kWorkHoldingFort;
    EXPECT_EQ(cover(regiment), 100);
    EXPECT_EQ(terrain(regiment), 100);
    // The speed modifier is still -0.2, but a fort brush does not count as slow ground.
    woods.flags = kBrushFort;
    EXPECT_EQ(table.AiUnitOnSlowGround(reinterpret_cast<VuxUnit*>(regiment)), 0);
    // The brush is a local variable, so both cell pointers are dropped before it goes out of
    // scope; the units outlive it.
    regiment->m_cell = brigade->m_cell = nullptr;
}

} // namespace
} // namespace unittest

namespace unittest {
namespace {

// Takes the place of a real unit at the point where commands arrive. It copies each command and
// reports success without acting on it, so a test can examine the exact fields after the call.
class RecordingUnit : public CUnit {
public:
    bool ExecuteCommand(GameCommand& command) override {
        seen.push_back(command);
        return true;
    }
    std::vector<GameCommand> seen;
};

TEST(AiUnitOrders, OrdersAreBuiltFromTheirParts) {
    AiCallbackTable table;
    BuildAiCallbackTable(table);
    RecordingUnit unit;
    unit.m_id = 6;
    auto* handle = reinterpret_cast<VuxUnit*>(&unit);
    // An order carrying a value names no unit, so unitId is -1 and arg stays 0; the 12 travels in
    // amount.
    EXPECT_EQ(table.AiUnitOrderValue(handle, 7, 12), 1);
    EXPECT_EQ(int32_t{unit.seen.back().code}, 7);
    EXPECT_EQ(int32_t{unit.seen.back().unitId}, -1);
    EXPECT_EQ(int32_t{unit.seen.back().arg}, 0);
    int64_t amount = 0;
    // Copying the bytes from the member's offset needs no alignment. The amount is stored as raw
    // fixed point, so it is compared with the raw form of 12 and not with the integer.
    std::memcpy(&amount,
                reinterpret_cast<const char*>(&unit.seen.back()) + offsetof(GameCommand, amount),
                sizeof amount);
    EXPECT_EQ(amount, FixedPos::FromInt(12).raw);
    // The plain order differs from the other two: it carries the unit's own id, 6, and puts its
    // last argument in arg.
    EXPECT_EQ(table.AiUnitOrder(handle, 3, 4), 1);
    EXPECT_EQ(int32_t{unit.seen.back().code}, 3);
    EXPECT_EQ(int32_t{unit.seen.back().arg}, 4);
    EXPECT_EQ(int32_t{unit.seen.back().unitId}, 6);
    const VuxPoint point{FixedPos::FromInt(5).raw, FixedPos::FromInt(-9).raw};
    VuxPoint in = point;
    EXPECT_EQ(table.AiUnitOrderToPoint(handle, 2, &in), 1);
    EXPECT_EQ(int32_t{unit.seen.back().code}, 2);
    EXPECT_EQ(int32_t{unit.seen.back().unitId}, -1);
    EXPECT_EQ(ReadPoint(PointInCommand(&unit.seen.back(), offsetof(GameCommand, point))),
              ReadPoint(&point));
    // A null point is refused with 0 instead of being sent as an order to the origin.
    EXPECT_EQ(table.AiUnitOrderToPoint(handle, 2, nullptr), 0);

    RecordingUnit target;
    EXPECT_EQ(table.AiUnitSetTargetUnit(handle, reinterpret_cast<VuxUnit*>(&target)),
              reinterpret_cast<VuxUnit*>(&target));
    EXPECT_EQ(unit.m_targetUnitId, 0);
    // The call answers the target, or the unit itself when there is none. The id -1 stands for no
    // target, because 0 is stored for a real one.
    EXPECT_EQ(table.AiUnitSetTargetUnit(handle, nullptr), handle);
    EXPECT_EQ(unit.m_targetUnitId, -1);
}

} // namespace
} // namespace unittest
