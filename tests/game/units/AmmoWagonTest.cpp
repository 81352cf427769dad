// The ammunition wagon: resupply of regiments and batteries, its capture by
// contact, its flight, its road route and its debug line.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MapSettings.h"
#include "game/map/Arsenal.h"
#include "game/map/BattleMap.h"
#include "game/units/UnitClone.h"
#include "tests/game/units/ArmsFixture.h"

namespace unittest {
namespace {

class AmmoWagonTest : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        // Flight depends on this global: 7950 counts as the far edge only on an 8000 map. TearDown
        // puts it back to 0, since it outlives the fixture.
        MapSize = 8000;
        // Column 15 sums to 40 at any levels, so a regiment wants 40 rounds a man: 300 men want
        // 12000. It must follow the base SetUp, which readies the attribute table.
        SetColumn(15, 40);
        CombatServices.cloneUnit = [](CUnit& source) { return CloneUnit(source, true, nullptr); };
        CombatServices.takeRosterName = [](CUnit&) { return std::string("Hale"); };
        CombatServices.nextSubIndex = [](CUnit&) { return 4; };
    }
    void TearDown() override {
        MapSize = 0;
        ArmsFixture::TearDown();
    }
    // A side-2 regiment (already under a brigade under a division) at the
    // wagon's side, `distance` units off in the wagon's targets list.
    CUnit* Raider(int distance) {
        division = Make("2,1,1,1,0,0", "BRIGADEHQ", "EDIV", 10, 500, 500);
        enemyBrigade = Make("2,1,1,1,1,0", "BRIGADEHQ", "EBDE", 10, 600, 600);
        enemyBrigade->m_superior = division;
        enemy->m_superior = enemyBrigade;
        wagon->m_targets.Add(enemy->m_id, FixedPos::FromInt(distance));
        wagon->m_targets.UpdateClosest();
        return enemy;
    }

    CUnit* division = nullptr;
    CUnit* enemyBrigade = nullptr;
};

// Each row starts from 300 men times 40, or 12000 rounds wanted. With 13000 held, the surplus of
// 1000 goes back and the wagon's 500 becomes 1500, so rounds are moved and none are lost.
TEST_F(AmmoWagonTest, AWagonIssuesWhatTheMenLackUpToItsStock) {
    CUnit* regiment = Regiment(1, 3, 300, 1500, 1500);
    const struct {
        int stock;
        int held;
        int issuedTo;
        int wagonLeft;
    } cases[] = {
        {500, 9000, 9500, 0},      // needs 3000, gets the 500 there are
        {5000, 9000, 12000, 2000}, // needs 3000
        {500, 13000, 12000, 1500}, // holds 1000 too many: they go back
    };
    for (const auto& c : cases) {
        // Both counts are set afresh for each row, because Resupply changes the supplier as well
        // as the receiver.
        wagon->m_ammo = c.stock;
        regiment->m_ammo = c.held;
        CUnit::Resupply(0, *regiment, *wagon);
        EXPECT_EQ(regiment->m_ammo, c.issuedTo);
        EXPECT_EQ(wagon->m_ammo, c.wagonLeft);
    }
    wagon->m_ammo = 0;
    regiment->m_ammo = 100;
    CUnit::Resupply(0, *regiment, *wagon);
    EXPECT_EQ(regiment->m_ammo, 100) << "an empty wagon gives nothing";
}

// Only the first kind is short: 5 held against 9 wanted, so 4 rounds move, 95 becomes 99 and 500
// becomes 496. The other kinds each hold one round too many and keep it, unlike a regiment's
// surplus.
TEST_F(AmmoWagonTest, ABatteryTakesItsShortfall) {
    // The load of 10/40/20/30 per cent wants 9, 39, 19 and 29 rounds.
    battery->m_ammoStock = {5, 40, 20, 30};
    battery->m_ammo = 95;
    wagon->m_ammo = 500;
    CUnit::Resupply(0, *battery, *wagon);
    EXPECT_EQ(battery->m_ammoStock, (std::array<int32_t, 4>{9, 40, 20, 30}));
    EXPECT_EQ(battery->m_ammo, 99);
    EXPECT_EQ(wagon->m_ammo, 496);
}

// A null superior must not stop the issue: 10 men at 40 rounds want 400, well within the wagon's
// 1000.
TEST_F(AmmoWagonTest, ASupplierWithoutASuperiorIssuesAtItsOwnLevels) {
    CUnit* regiment = Regiment(1, 3, 10, 1500, 1500);
    wagon->m_superior = nullptr;
    wagon->m_ammo = 1000;
    regiment->m_ammo = 0;
    CUnit::Resupply(0, *regiment, *wagon);
    EXPECT_EQ(regiment->m_ammo, 400);
}

// The enemy stays 20 units away throughout, so clearing the friend's entry is all the test changes
// between the two Think calls.
TEST_F(AmmoWagonTest, AFriendNearPreventsCapture) {
    Raider(20);
    wagon->m_friendsNear.Add(brigade->m_id, FixedPos::FromInt(100));
    wagon->Think(1, false);
    EXPECT_FALSE(wagon->m_outOfPlay);
    wagon->m_friendsNear.Clear();
    wagon->Think(1, false);
    EXPECT_TRUE(wagon->m_outOfPlay) << "20 units are 10 yards";
    // The capture adds a clone at the end of the roster and takes the original out of play. The
    // clone gets the taker's side, the stubbed sub index 4 and the stubbed name Hale, and the
    // taker keeps its id as offshoot.
    CUnit* copy = TheUnitList.roster.back();
    EXPECT_EQ(copy->m_superior, division);
    EXPECT_EQ(copy->m_key.levels[0], 2);
    EXPECT_EQ(copy->m_key.levels[5], 4);
    EXPECT_EQ(copy->m_name, "Hale's Wagon");
    EXPECT_EQ(copy->m_name2, "Captured Ammo Wagon");
    EXPECT_EQ(copy->m_fleeCountdown, 1080);
    EXPECT_TRUE(copy->m_unitFlags & kUnitCaptured);
    EXPECT_EQ(enemy->m_offshootId, copy->m_id);
}

// Distance is tried first, with a taker 50 units off. Then the same enemy is put at 20 units, a
// distance that does allow capture, so only its state or strength can hold it back.
TEST_F(AmmoWagonTest, OnlyFitTroopsInReachTakeAWagon) {
    Raider(50);
    wagon->Think(1, false);
    EXPECT_FALSE(wagon->m_outOfPlay) << "25 yards is beyond reach";
    const struct {
        const char* name;
        int state;
        int men;
    } unfit[] = {{"retreating", 10, 120}, {"routed", 12, 120}, {"a single man", 1, 1}};
    // The old entry at 50 units is dropped before the new one goes in, so the enemy is listed
    // once, at 20 units.
    wagon->m_targets.Clear();
    wagon->m_targets.Add(enemy->m_id, FixedPos::FromInt(20));
    wagon->m_targets.UpdateClosest();
    for (const auto& u : unfit) {
        enemy->m_state = static_cast<uint8_t>(u.state);
        enemy->m_menNow = u.men;
        // Each case starts with no flight under way, whatever countdown the previous Think left
        // behind.
        wagon->m_fleeCountdown = 0;
        wagon->Think(1, false);
        EXPECT_FALSE(wagon->m_outOfPlay) << u.name;
    }
}

// Raider is not called, so the enemy has no brigade and division above it. The capture must then
// fail whole: it returns false, the wagon stays in play and no clone is left in the roster.
TEST_F(AmmoWagonTest, ATakerWithoutAHeadquartersTwoLevelsUpGetsNothing) {
    wagon->m_targets.Add(enemy->m_id, FixedPos::FromInt(20));
    wagon->m_targets.UpdateClosest();
    const size_t units = TheUnitList.roster.size();
    EXPECT_FALSE(CUnit::CaptureWagon(wagon, enemy));
    EXPECT_FALSE(wagon->m_outOfPlay);
    EXPECT_EQ(TheUnitList.roster.size(), units);
}

// Each place lies 50 units inside one edge, and the facing points straight inward whatever the
// bearing. The comparison is exact because the result is a plain axis direction, not a turned
// vector.
TEST_F(AmmoWagonTest, AWagonByAMapEdgeFleesAwayFromIt) {
    const struct {
        int x;
        int y;
        FixedVec2 facing;
    } edges[] = {{50, 4000, FixedVec2::FromInts(1, 0)},
                 {4000, 50, FixedVec2::FromInts(0, 1)},
                 {7950, 4000, FixedVec2::FromInts(-1, 0)},
                 {4000, 7950, FixedVec2::FromInts(0, -1)}};
    for (const auto& e : edges) {
        wagon->m_men[0].pose.position = FixedVec2::FromInts(e.x, e.y);
        for (int bearing : {0, 90, 200})
            EXPECT_EQ(wagon->FlightPose(FixedPos::FromInt(bearing)).facing, e.facing)
                << e.x << "," << e.y << " " << bearing;
    }
}

// The wagon stands mid-map facing (0,1), so no edge overrides the bearing. A bearing of 90 turns
// it to (1,0) and 270 to (-1,0), within a tolerance for fixed-point rounding.
TEST_F(AmmoWagonTest, AwayFromTheEdgesTheBearingTurnsTheWagon) {
    wagon->m_men[0].pose = {FixedVec2::FromInts(4000, 4000), FixedVec2::FromInts(0, 1)};
    const auto near = [](FixedVec2 a, FixedVec2 b) {
        return FixedAbs(a.x - b.x) < FixedPos::FromDouble(0.001) &&
               FixedAbs(a.y - b.y) < FixedPos::FromDouble(0.001);
    };
    EXPECT_TRUE(near(wagon->FlightPose(FixedPos::FromInt(90)).facing, FixedVec2::FromInts(1, 0)));
    EXPECT_TRUE(near(wagon->FlightPose(FixedPos::FromInt(270)).facing, FixedVec2::FromInts(-1, 0)));
    EXPECT_EQ(wagon->FlightPose(FixedPos{}).facing, FixedVec2::FromInts(0, 1));
    // A bearing of 359.5 leaves the facing exactly as it was, just as 0 does. A real turn of half
    // a degree would move x by nearly 0.009.
    EXPECT_EQ(wagon->FlightPose(FixedPos::FromDouble(359.5)).facing, FixedVec2::FromInts(0, 1));
}

// One enemy regiment stands 60 units off on each of the four sides, and the wagon is far from any
// edge. Retreat returns true here too, though the wagon is eliminated instead of running.
TEST_F(AmmoWagonTest, ASurroundedWagonSurrenders) {
    wagon->m_men[0].pose.position = FixedVec2::FromInts(4000, 4000);
    const int offsets[4][2] = {{0, 60}, {60, 0}, {0, -60}, {-60, 0}};
    for (int i = 0; i < 4; ++i) {
        CUnit* around = Regiment(2, 10 + i, 50, 4000 + offsets[i][0], 4000 + offsets[i][1]);
        wagon->m_targets.Add(around->m_id, FixedPos::FromInt(60));
    }
    wagon->m_targets.UpdateClosest();
    EXPECT_TRUE(wagon->Retreat(0));
    EXPECT_TRUE(wagon->m_unitFlags & kUnitEliminated);
}

TEST_F(AmmoWagonTest, AWagonWithoutEnemiesDoesNotRun) {
    EXPECT_FALSE(wagon->Retreat(0));
    EXPECT_EQ(wagon->m_fleeCountdown, 0);
}

// The argument 1 forces a plan and 0 does not. The forced call lays waypoints and moves the
// destination itself onto the road.
TEST_F(AmmoWagonTest, TheWagonKeepsToTheRoads) {
    wagon->m_state = 0;
    wagon->m_destination.position = FixedVec2::FromInts(5600, 6300);
    EXPECT_EQ(wagon->UpdatePath(1), 1);
    EXPECT_FALSE(wagon->m_waypoints.empty());
    EXPECT_NE(wagon->m_destination.position, FixedVec2::FromInts(5600, 6300))
        << "the goal is the road place nearest the destination";
    // Once a target is listed, the unforced call returns 0 and also drops the waypoints laid by
    // the call before.
    wagon->m_targets.Add(enemy->m_id, FixedPos::FromInt(500));
    EXPECT_EQ(wagon->UpdatePath(0), 0) << "a wagon with targets waits for a forced plan";
    EXPECT_TRUE(wagon->m_waypoints.empty());
}

// With every road entry at -1, even a forced plan returns 0, leaves the destination as ordered and
// lays no waypoints.
TEST_F(AmmoWagonTest, WithoutARoadForTheGoalTheDestinationStays) {
    RoadTable.fill(-1);
    wagon->m_state = 0;
    const FixedPose goal{FixedVec2::FromInts(5000, 5000), FixedVec2::FromInts(0, 1)};
    wagon->m_destination = goal;
    EXPECT_EQ(wagon->UpdatePath(1), 0);
    EXPECT_EQ(wagon->m_destination.position, goal.position);
    EXPECT_TRUE(wagon->m_waypoints.empty());
    // The table is filled with 0 again so that the second refusal comes from state 1 and not from
    // a lack of roads.
    RoadTable.fill(0);
    wagon->m_state = 1;
    EXPECT_EQ(wagon->UpdatePath(1), 0) << "a halted wagon plans nothing";
}

// The map's y is printed as the third coordinate, with 0.00 in the middle: (1234,567) becomes
// (1234.00,0.00,567.00).
TEST_F(AmmoWagonTest, TheDebugLineShowsPlaceAndStock) {
    wagon->m_men[0].pose.position = FixedVec2::FromInts(1234, 567);
    wagon->m_ammo = 321;
    std::string line;
    wagon->DebugLine(line);
    EXPECT_EQ(line, "SEL(1234.00,0.00,567.00) A:321");
}

// State, strength and being in play are each spoiled in turn. State and strength are put back
// before the next check, so each refusal has a single cause.
TEST_F(AmmoWagonTest, OnlySteadyUnitsHoldObjectives) {
    CUnit* regiment = Regiment(1, 3, 300, 1500, 1500);
    EXPECT_TRUE(regiment->CanHoldObjective());
    regiment->m_state = 9;
    EXPECT_FALSE(regiment->CanHoldObjective());
    regiment->m_state = 1;
    regiment->m_menNow = 1;
    EXPECT_FALSE(regiment->CanHoldObjective());
    regiment->m_menNow = 300;
    regiment->m_outOfPlay = true;
    EXPECT_FALSE(regiment->CanHoldObjective());
}

} // namespace
} // namespace unittest
