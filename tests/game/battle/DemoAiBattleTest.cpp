// A small battle that plays itself with the demo plug-in, bound to the unit
// types by the demo unit-type table: two brigades of two regiments a side,
// 300 yards apart, and a division headquarters whose order reaches a
// regiment 300 yards off by courier. Stepped through the battle tick; two
// runs leave the same trace.
#include "game/app/shared/CommandVocabulary.h"
#include "game/battle/BattleStateHash.h"
#include "game/foundation/log/SyncLog.h"
#include "game/units/Couriers.h"
#include "game/units/UnitList.h"
#include "game/units/UnitTypes.h"
#include "tests/game/battle/CommandFixture.h"
#include "tests/game/units/CombatFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace unittest {
namespace {

constexpr int kStepTicks = 180;
constexpr int kSteps = 200;
constexpr int kMen = 400;
// The fronts, 300 yards apart; the division stands 300 yards behind the
// first regiment of side 1.
constexpr int kFront1 = 1700;
constexpr int kFront2 = 2300;
constexpr int kDivisionY = kFront1 - 600;
const char* const kRegiments[] = {"R111", "R112", "R121", "R122", "R211", "R212", "R221", "R222"};

// What one run of the battle leaves.
struct BattleRun {
    std::string trail;
    uint64_t hash = 0;
    size_t riders = 0;
    int deliveredAt = -1;
    FixedVec2 destinationOnDelivery;
    std::map<std::string, FixedVec2> start;
    std::map<std::string, FixedVec2> end;
    std::map<std::string, int> men;
    std::map<std::string, bool> engaged;
};

class DemoAiBattleTest : public CommandFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        MapSize = 8000;
        BattleMapLoaded = true;
        // Weapon ranges in this battle's units per yard.
        LoadArsenal();
        // The fixture stands a stub in for every type's decision function:
        // bind the functions the unit-type table names.
        ReloadUnitRuleTables();
        // Line infantry gets figure sprites so that its figures load and
        // fire; bound to the class before any battle is built.
        ArmClassWithSprites(*Build({Row("1,1,1,1,1,1", "R", "LINEINF", 0, 0).Text()}), 4, 10, 2);
        TheUnitList.Clear();
    }
    void TearDown() override {
        MpLogOpen(false);
        BattleMapLoaded = false;
        CommandFixture::TearDown();
    }

    static OobRow Row(const std::string& key, const std::string& id, const std::string& unitClass,
                      int x, int y) {
        OobRow row = CommandRow(key, id, unitClass, unitClass == "LINEINF" ? kMen : 10, x, y);
        if (key[0] == '2') {
            row.flag = "FLAG_SIDE2";
            row.facing = "0,-1";
        }
        return row;
    }
    // Per side: side and division headquarters, two brigades of two
    // regiments along the front, and a courier unit by the division.
    static std::vector<OobRow> Rows() {
        std::vector<OobRow> rows;
        for (int side : {1, 2}) {
            const std::string s = std::to_string(side);
            const int back = side == 1 ? -1 : 1;
            const int front = side == 1 ? kFront1 : kFront2;
            const int division = side == 1 ? kDivisionY : kFront2 + 600;
            rows.push_back(Row(s + ",0,0,0,0,0", "S" + s, "SIDEHQ", 1600, division + back * 200));
            rows.push_back(Row(s + ",1,1,1,0,0", "D" + s, "DIVISIONHQ", 1600, division));
            for (int b : {1, 2}) {
                const std::string key = s + ",1,1,1," + std::to_string(b) + ",";
                const std::string id = s + std::to_string(b);
                const int x = 1600 + (b - 1) * 800;
                rows.push_back(Row(key + "0", "B" + id, "BRIGADEHQ", x + 200, front + back * 100));
                for (int r : {1, 2})
                    rows.push_back(Row(key + std::to_string(r), "R" + id + std::to_string(r),
                                       "LINEINF", x + (r - 1) * 400, front));
            }
            rows.push_back(Row(s + ",1,1,1,3,0", "C" + s, "COURIER", 1620, division));
        }
        return rows;
    }

    // Builds the battle, has the division send regiment R111 forward by
    // courier and steps the tick.
    BattleRun Play() {
        StartTracedBattle(Rows());
        // Seeing 1000 yards, whatever the weather.
        TheUnitList.visibility = FixedPos::FromInt(1000);
        TheUnitList.visibilitySq = FixedPos::FromInt(1000 * 1000);
        BattleRun run;
        for (const char* id : kRegiments)
            run.start[id] = Named(id)->Location();
        auto& courier = dynamic_cast<CSoldCour&>(*Named("C1"));
        CUnit& recipient = *Named("R111");
        GameCommand order = FreshGameCommand();
        order.code = CmdMoveTo;
        order.unitId = recipient.m_id;
        order.point = orderPoint;
        CUnitBrig::SendCourierData(courier, *Named("D1"), recipient, 1, &order);
        run.riders = courier.m_couriers.size();
        for (int step = 0; step < kSteps; ++step) {
            CurrentGameTime += kStepTicks;
            TheUnitList.Update(kStepTicks, false);
            // A delivered rider is dropped by its courier unit next tick.
            if (run.deliveredAt < 0 && !courier.m_couriers.empty() &&
                courier.m_couriers[0]->m_recipientId < 0) {
                run.deliveredAt = step;
                run.destinationOnDelivery = recipient.m_destination.position;
            }
        }
        for (const char* id : kRegiments) {
            const CUnit& unit = *Named(id);
            run.end[id] = unit.Location();
            run.men[id] = unit.m_menNow;
            run.engaged[id] = !unit.m_enemiesSeen.entries.empty();
        }
        run.hash = BattleStateHash(TheUnitList);
        run.trail = Trail();
        MpLogOpen(false);
        return run;
    }

    const FixedVec2 orderPoint = FixedVec2::FromInts(1600, kFront1 + 200);
};

TEST_F(DemoAiBattleTest, DecisionFunctionsComeFromTheUnitTypeTable) {
    const VuxAiFunc stub = &StubPlugIn::Decide;
    for (const char* type : {"INFANTRY", "COURIER", "COMMANDER"}) {
        const UnitType* unitType = UnitRules.unitTypes->FindType(type);
        ASSERT_NE(unitType, nullptr) << type;
        EXPECT_NE(unitType->aiFunc, nullptr) << type;
        EXPECT_NE(unitType->aiFunc, stub) << type;
    }
}

TEST_F(DemoAiBattleTest, LineUnitsFireInRangeElseMarchOnTheNearestEnemyWagonsStay) {
    BuildChain(CommandRows());
    CUnit& enemy = *Enemy();
    const VuxAiFunc decide = Named("B1R1")->m_classType->type->aiFunc;
    struct Case {
        const char* id;
        bool inRange;
        int32_t result;
        bool marches;
        bool fires;
    };
    for (const Case& c : {Case{"B1R1", false, 0, true, false}, Case{"B1R2", true, 0, false, true},
                          Case{"WAGON", false, 1, false, false}}) {
        CUnit& unit = *Named(c.id);
        const FixedPos before = FixedVec2::Distance(unit.m_destination.position, enemy.Location());
        Target(unit, enemy, FixedPos::FromInt(1000));
        if (c.inRange) {
            unit.m_enemiesSeen.Add(enemy.m_id, FixedPos::FromInt(100));
            unit.m_enemiesSeen.UpdateClosest();
        }
        EXPECT_EQ(decide(36, reinterpret_cast<VuxUnit*>(&unit)), c.result) << c.id;
        const FixedPos after = FixedVec2::Distance(unit.m_destination.position, enemy.Location());
        EXPECT_EQ(after < before, c.marches) << c.id;
        EXPECT_EQ(unit.m_state == 4, c.fires) << c.id;
    }
}

TEST_F(DemoAiBattleTest, DivisionsReviewTacticsOnceTheirCountdownHasRunOut) {
    BuildChain(CommandRows());
    CUnitBrig& division = *Division();
    CUnitBrig& brigade = *Brigade1();
    const VuxAiFunc decide = division.m_classType->type->aiFunc;
    ASSERT_EQ(brigade.m_classType->type->aiFunc, decide);
    struct Case {
        CUnitBrig* hq;
        GameTick countdown;
        GameTick after;
    };
    // The game holds a countdown that has run out at -10; a new review is
    // a minute (21600 ticks) off. Brigades leave theirs alone.
    for (const Case& c :
         {Case{&division, 100, 100}, Case{&division, -10, 21600}, Case{&brigade, -10, -10}}) {
        c.hq->m_tacticsCountdown = c.countdown;
        EXPECT_EQ(decide(36, reinterpret_cast<VuxUnit*>(c.hq)), 0) << c.hq->Name();
        EXPECT_EQ(c.hq->m_tacticsCountdown, c.after) << c.hq->Name() << " " << c.countdown;
    }
}

TEST_F(DemoAiBattleTest, OrderArrivesByCourierRegimentsEngageAndRunsTraceAlike) {
    const BattleRun first = Play();
    EXPECT_EQ(first.riders, 1u);
    // The rider rides the 300 yards, a while, and hands over the order.
    ASSERT_GE(first.deliveredAt, 0) << "the rider never delivered";
    EXPECT_GT(first.deliveredAt, 20) << "delivered before it could have ridden there";
    EXPECT_EQ(first.destinationOnDelivery, orderPoint);
    int lost[3] = {};
    for (const char* id : kRegiments) {
        EXPECT_TRUE(first.engaged.at(id)) << id << " has no enemy in fire range";
        lost[id[1] - '0'] += kMen - first.men.at(id);
    }
    EXPECT_GT(lost[1], 0) << "side 1 lost no men";
    EXPECT_GT(lost[2], 0) << "side 2 lost no men";
    // The sides stood beyond fire range and closed by their own decisions.
    for (const char* id : {"R112", "R121", "R122", "R211", "R212", "R221", "R222"}) {
        const FixedPos from = first.start.at(id).y;
        const FixedPos to = first.end.at(id).y;
        EXPECT_TRUE(id[1] == '1' ? from < to : to < from) << id << " did not advance";
    }
    EXPECT_NE(first.trail.find(",ENDUPDATE_AI,"), std::string::npos);
    const BattleRun second = Play();
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.deliveredAt, second.deliveredAt);
    EXPECT_EQ(first.men, second.men);
    EXPECT_TRUE(first.trail == second.trail) << "the two runs' traces differ";
}

} // namespace
} // namespace unittest
