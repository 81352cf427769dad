// The headquarters' think step: the rally pulse, gathering stragglers, the
// choice of a new objective, the front-clear test, the nearest target and
// the nearest support.
#include "game/app/shared/MapSettings.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/UnitAttributeTable.h"
#include "tests/game/battle/BrigOrdersFixture.h"

#include <gtest/gtest.h>

namespace brigtest {
namespace {

// Drives the headquarters' think step and the helpers it rests on, using a small command of a
// division, a brigade and its regiments. SetUp puts every regiment in a rested state within the
// brigade's radius, and each test then spoils one condition to see who drops out. Rally results
// are read from the morale calls the regiments record, and tactics from the command queue.
// Choosing an objective takes two stages: ReEvalTactics queues a command, and the task changes
// when ExecuteCommand runs it. The clock starts high so that a shock at time 0 lies about 46
// minutes back.
constexpr GameTick kNow = 1000000;

class BrigThink : public BrigOrdersTest {
protected:
    void SetUp() override {
        BrigOrdersTest::SetUp();
        // MapSize is a global, so its value is saved before being overwritten and put back in
        // TearDown; otherwise later tests would run on this map size.
        savedMapSize = MapSize;
        CurrentGameTime = kNow;
        MapSize = 16384;
        // Radius and friend distances are both held squared, so they compare without a root: 400
        // square yards lies well inside 2500.
        brigade->m_commandRadiusSq = FixedMul(Yards(50), Yards(50));
        for (Regiment* regiment : regiments) {
            regiment->m_state = 1;
            regiment->m_lastShockTime = 0;
            brigade->m_friendsNear.Add(regiment->m_id, FixedMul(Yards(20), Yards(20)));
        }
    }
    void TearDown() override {
        MapSize = savedMapSize;
        BrigOrdersTest::TearDown();
    }
    int32_t savedMapSize = 0;
};

TEST_F(BrigThink, RallyReachesRestedUnitsNearTheCommanderOnEveryStep) {
    regiments[1]->m_state = 12;                       // routed
    // 21600 ticks make a minute. A shock this recent still bars a unit from rallying, whatever its
    // distance.
    regiments[2]->m_lastShockTime = kNow - 2 * 21600; // shocked two minutes ago
    brigade->Think(1, false);
    const std::vector<std::pair<int, int>> rallied = {{3, 0}, {4, 10}};
    EXPECT_EQ(regiments[0]->morale, rallied) << "the pulse and the brigade's own rally";
    EXPECT_TRUE(regiments[1]->morale.empty());
    EXPECT_TRUE(regiments[2]->morale.empty());
    EXPECT_EQ(brigade->m_rallyCountdown, 0) << "interval modifier 0";
    brigade->Think(1, false);
    EXPECT_EQ(regiments[0]->morale.size(), 4u) << "so it runs again on the next step";
    EXPECT_EQ(brigade->m_tacticsCountdown, -10);
}

TEST_F(BrigThink, OnlyUnitsWithinTheRadiusAndOwnUnitsOfABrigadeRally) {
    // This regiment is already listed at 20 yards from SetUp, so the new distance has to replace
    // the old one. It equals the radius exactly, and the comparison is strict.
    brigade->m_friendsNear.Add(regiments[0]->m_id, FixedMul(Yards(50), Yards(50)));
    brigade->RallyPulse();
    EXPECT_TRUE(regiments[0]->morale.empty()) << "at the radius";
    EXPECT_EQ(regiments[1]->morale.size(), 2u);
    // Clears what the brigade's pulse recorded, so that only the division's call is measured
    // below.
    regiments[1]->morale.clear();
    division->m_commandRadiusSq = brigade->m_commandRadiusSq;
    division->m_friendsNear = brigade->m_friendsNear;
    division->RallyPulse();
    EXPECT_EQ(regiments[1]->morale, (std::vector<std::pair<int, int>>{{3, 0}}))
        << "a division rallies friends near it, not its own units";
}

TEST_F(BrigThink, GatherRallyFindsTheNearestRestedStraggler) {
    CUnit* found = nullptr;
    FixedPos distanceSq;
    regiments[0]->m_state = 12;
    // A null unit means there is no candidate to beat yet. The point is 20 yards from the third
    // regiment, which wins over the second at 40.
    EXPECT_TRUE(brigade->GatherRally(At(140, 120), found, distanceSq, 7));
    EXPECT_EQ(found, regiments[2]);
    EXPECT_EQ(distanceSq, FixedMul(Yards(20), Yards(20)));
    // Both arguments are also inputs. With a unit given at distance 0 nothing can be nearer, so
    // the call fails and leaves the unit as it was.
    found = regiments[1];
    distanceSq = FixedPos{};
    EXPECT_FALSE(brigade->GatherRally(At(80, 120), found, distanceSq, 7))
        << "the unit given sets the bar";
    EXPECT_EQ(found, regiments[1]);
}

TEST_F(BrigThink, RallyDistanceFollowsTheCommandRadius) {
    EXPECT_EQ(brigade->RallyDistance(), Yards(45)) << "50 yards of command, less 5";
    EXPECT_EQ(division->RallyDistance(), Yards(95));
}

TEST_F(BrigThink, ObjectivesAreScoredStablyAndTheBestIsQueued) {
    brigade->ResetTactics();
    EXPECT_EQ(brigade->m_taskKind, 2);
    locations = {{At(10, 10), true},  {At(20, 10), true}, {At(30, 10), true},
                 {At(40, 10), false}, {At(-5, 10), true}, {At(50, 10), true}};
    // The closed location and the one outside the map carry the highest value, 50, so letting
    // either through would change the winner.
    values = {5, 9, 9, 50, 50, 1};
    const auto scored = brigade->ScoreObjectives();
    // Each pair is a score and a location index, sorted upward. The best is therefore the last
    // entry, and of the two nines the later index, 2, wins.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 5}, {5, 0}, {9, 1}, {9, 2}};
    EXPECT_EQ(scored, expected) << "closed and outside locations left out, ties in order";
    brigade->ReEvalTactics();
    ASSERT_EQ(App.commandQueue.Records().size(), 1u);
    const GameCommand& tactics = *App.commandQueue.Records().front();
    EXPECT_EQ(tactics.code, CmdTactics);
    EXPECT_EQ(tactics.arg, 3);
    EXPECT_EQ(CommandLocationIndex(tactics), 2);
    EXPECT_EQ(tactics.flags & CommandFlagPassDown, 0u);
    EXPECT_EQ(BoundedCommandText(tactics.text), "ATTACK");
    // The queued record is const, so a copy is executed. Only this step sets the task index and
    // point.
    GameCommand run = tactics;
    brigade->ExecuteCommand(run);
    EXPECT_EQ(brigade->m_taskIndex, 2);
    EXPECT_EQ(brigade->m_taskPoint, At(30, 10));
}

TEST_F(BrigThink, NoOpenObjectiveInTheAreaClearsTheTask) {
    brigade->m_taskIndex = 4;
    // The only location, at 10 yards, lies before the area's start at 100, so it is no candidate
    // although it is open.
    brigade->m_taskArea = {Yards(100), Yards(100), Yards(200), Yards(200)};
    locations = {{At(10, 10), true}};
    brigade->ReEvalTactics();
    EXPECT_EQ(brigade->m_taskIndex, -1);
    EXPECT_TRUE(App.commandQueue.Records().empty());
}

TEST_F(BrigThink, NeedsRaiseTheScoreOfLocationsThatMeetThem) {
    brigade->ResetTactics();
    MapLocationInfo depot{At(10, 10), true};
    depot.ammoBonus = 3;
    locations = {depot};
    values = {1};
    for (Regiment* regiment : regiments)
        regiment->m_ammo = 100 * 29;
    // Without the needs mask the bonus is not counted.
    EXPECT_EQ(brigade->ScoreObjectives().front().first, 1);
    int32_t men = 0;
    EXPECT_EQ(brigade->SumAttribute(9, men), 3 * 2900);
    EXPECT_EQ(men, 300);
    int32_t units = 0;
    division->SumAttribute(kAttrMorale, units);
    EXPECT_EQ(units, 5) << "a division sums through its brigades";
}

TEST_F(BrigThink, FrontIsClearUnlessAMovingUnitStandsClose) {
    EXPECT_TRUE(brigade->CheckFrontClear(regiments[2])) << "no way points anywhere";
    // A way point is what marks a unit as moving; standing units never block the front.
    regiments[0]->m_waypoints.push_back(At(0, 0));
    EXPECT_FALSE(brigade->CheckFrontClear(regiments[2])) << "40 yards from a moving unit";
    // Subordinates are tested in list order up to the unit itself. The first regiment has none
    // before it, so its own way point does not count against it.
    EXPECT_TRUE(brigade->CheckFrontClear(regiments[0])) << "the walk stops at the unit";
    Place(*regiments[2], At(131, 120));
    EXPECT_TRUE(brigade->CheckFrontClear(regiments[2])) << "51 yards";
    brigade->m_waypoints.push_back(At(0, 0));
    Place(*regiments[2], At(100, 114));
    EXPECT_FALSE(brigade->CheckFrontClear(regiments[2])) << "14 yards from the commander";
}

TEST_F(BrigThink, NearestTargetOfTheCommand) {
    brigade->m_targets.Add(enemy->m_id, Yards(10));
    // The nearest entry is stored beside the list, so the test sets the id and distance itself to
    // match what it added.
    brigade->m_targets.closestId = enemy->m_id;
    brigade->m_targets.closestDistance = Yards(10);
    regiments[1]->m_targets.Add(others[0]->m_id, Yards(30));
    regiments[1]->m_targets.closestId = others[0]->m_id;
    regiments[1]->m_targets.closestDistance = Yards(30);
    // NearestTarget also copies a weapon up to the brigade as a side effect, which the check on
    // m_weapon below depends on.
    regiments[2]->m_weapon = 7;
    FixedPos distance;
    EXPECT_EQ(brigade->NearestTarget(distance, false), enemy);
    EXPECT_EQ(distance, Yards(10));
    EXPECT_EQ(brigade->m_weapon, 7) << "the weapon of the last subordinate";
    EXPECT_EQ(brigade->NearestTarget(distance, true), others[0]) << "own targets ignored";
    EXPECT_EQ(distance, Yards(30));
}

TEST_F(BrigThink, SupportPastAnEmptyWagonUpTheChain) {
    FixedPos distanceSq;
    EXPECT_EQ(CUnitBrig::FindNearestSupport(*brigade, kBranchAmmunition, At(0, 0), distanceSq),
              wagon);
    // A wagon with no ammunition is passed over, and with no other in the chain the search returns
    // null rather than the empty one.
    wagon->m_ammo = 0;
    EXPECT_EQ(CUnitBrig::FindNearestSupport(*brigade, kBranchAmmunition, At(0, 0), distanceSq),
              nullptr);
    auto* loaded = Add<Recording<CSoldAmmo>>("1,1,1,1,0,8", At(0, 30));
    loaded->m_ammo = 10;
    // The loaded wagon joins the division, not the brigade, so finding it proves that the search
    // climbs to the superior.
    CUnitBrig::AddSub(*division, loaded, false);
    EXPECT_EQ(CUnitBrig::FindNearestSupport(*brigade, kBranchAmmunition, At(0, 0), distanceSq),
              loaded);
    EXPECT_EQ(distanceSq, FixedMul(Yards(30), Yards(30)));
    EXPECT_EQ(CUnitBrig::FindNearestSupport(*brigade, kBranchCourier, At(0, 0), distanceSq),
              courier);
}

} // namespace
} // namespace brigtest
