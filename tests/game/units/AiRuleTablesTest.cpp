// The tables built from the arrays an AI module hands over: orders,
// personalities, division plays, and the built-in battle plans.
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/map/Arsenal.h"
#include "game/units/AiModules.h"
#include "game/units/BattlePlans.h"
#include "game/units/CUnit.h"
#include "game/units/OrderTable.h"
#include "game/units/Personalities.h"
#include "game/units/PlanCentre.h"
#include "tests/game/units/RulesFixture.h"
#include "tests/support/TestLanguage.h"

#include <array>

namespace {

class AiRuleTablesTest : public RulesTest {
protected:
    // CurrentAiData points into arrays owned by the test body, which are gone by now, so it is
    // cleared before the base fixture finishes. MapSize is global too and would carry over to
    // later tests.
    void TearDown() override {
        CurrentAiData = {};
        MapSize = 0;
        RulesTest::TearDown();
    }
};

// Keeps the last line the loading screen was asked to show.
struct LoadingTexts : FrameServices {
    void DrawLoadingFrame(float, int32_t, int32_t, const std::string& text) override {
        last = text;
    }
    std::string last;
};

// Fields not set here stay zero or null. A record with an empty name marks the end of the array.
VuxOrderRecord Order(const char* name, int16_t value) {
    VuxOrderRecord r{};
    r.name = name;
    r.value = value;
    return r;
}

TEST_F(AiRuleTablesTest, OrdersAreNumberedFoundInAnyCaseAndNearestByValue) {
    std::array<VuxOrderRecord, 4> orders = {Order("hold", 100), Order("Support", 200),
                                            Order("attack", 300), Order("", 0)};
    orders[0].textKey = "IDS_Hold";
    TestLanguage language{{"IDS_Loading_Orders", "Loading orders"}};
    LoadingTexts loading;
    InstallFrameServices(&loading);
    CurrentAiData.orders = orders.data();
    OrderTable table;
    LoadOrders(table);
    // The fourth record is the end mark and is not counted.
    ASSERT_EQ(table.orders.size(), 3u);
    const OrderDef* hold = table.Find("HoLd");
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->number, 1);
    EXPECT_EQ(hold->text, "IDS_Hold");
    EXPECT_EQ(table.Find("support")->number, 2);
    // By value alone 200 is nearest to 230, 30 away against 70 for 300. Cavalry is given the 300
    // order all the same, so the branch also takes part in the choice. Names come back in upper
    // case.
    EXPECT_STREQ(table.NearestByValue(230, kBranchCavalry), "ATTACK");
    EXPECT_STREQ(table.NearestByValue(230, kBranchArtillery), "SUPPORT");
    EXPECT_STREQ(table.NearestByValue(230, kBranchInfantry), "SUPPORT");
    EXPECT_EQ(loading.last, "Loading orders");
    // The services object is a local of this test and must be uninstalled before it goes.
    InstallFrameServices(nullptr);
}

TEST_F(AiRuleTablesTest, EmptyAndHostileOrderArrays) {
    // The empty name comes first, so the array ends at once and "late" is never read.
    std::array<VuxOrderRecord, 3> orders = {Order("", 1), Order("late", 2), Order("", 0)};
    CurrentAiData.orders = orders.data();
    OrderTable table;
    LoadOrders(table);
    EXPECT_TRUE(table.orders.empty());
    // An empty table answers with an empty string, not null.
    EXPECT_STREQ(table.NearestByValue(500, 1), "");
    EXPECT_EQ(table.Find("late"), nullptr);
    const std::string longName(600, 'a');
    // A null name ends the array just as an empty one does, so "never" is not reached. The name of
    // 600 letters is cut to 255 and stored in upper case.
    orders = {Order(longName.c_str(), 1), Order(nullptr, 2), Order("never", 3)};
    LoadOrders(table);
    ASSERT_EQ(table.orders.size(), 1u);
    EXPECT_EQ(table.orders.begin()->first, std::string(255, 'A'));
}

// Fills the slots the tests depend on and leaves the rest zero, so a test adds just the standing
// orders it needs.
VuxPersonality Record(int16_t id) {
    VuxPersonality p{};
    p.values[kPersonalityId] = id;
    p.values[kPersonalityFirstYards] = 100;
    p.values[kPersonalitySecondYards] = 20;
    p.values[kPersonalityMostEnemies] = 1;
    p.values[kPersonalityArtyFactorSet] = 15;
    p.values[kPersonalityArtyFactorClear] = 5;
    p.values[48] = -1;
    return p;
}

// A standing order takes three slots in a row. The four orders start at 35, 38, 41 and 44.
void SetOrder(VuxPersonality& p, int at, int16_t code, int16_t band, int16_t morale) {
    p.values[at] = code;
    p.values[at + 1] = band;
    p.values[at + 2] = morale;
}

// Stands at the origin and lets a test decide whether it can engage.
class FakeHq : public CUnit {
public:
    FixedVec2 Location() const override { return {}; }
    bool CanEngageUnit(CUnit*, int) override { return canEngage; }
    bool canEngage = false;
};

class PersonalityTest : public AiRuleTablesTest {
protected:
    void SetUp() override {
        AiRuleTablesTest::SetUp();
        Weapon musket;
        // Band 0 reaches 50 yards and each further band 50 more, so band 2 is 150 and band 4 is
        // 250.
        for (int band = 0; band < kRangeBands; ++band)
            musket.ranges[static_cast<size_t>(band)] = Yards(50 * (band + 1));
        App.arsenal->weapons.push_back(musket);
        // Puts every attribute at 3, below the morale of 5 that one of the standing orders asks
        // for.
        hq.m_attrLevel.assign(10, 3);
    }
    // Appends the zero record that ends the array, then takes the pointer, since push_back may
    // move the records. The vector is passed by reference because CurrentAiData goes on pointing
    // into it after the return; the caller must keep it alive.
    PersonalityTable Load(std::vector<VuxPersonality>& records) {
        records.push_back(VuxPersonality{});
        CurrentAiData.personalities = records.data();
        PersonalityTable table;
        LoadPersonalities(table);
        return table;
    }
    FakeHq hq;
};

TEST_F(PersonalityTest, DistancesStandingOrdersAndFind) {
    std::vector<VuxPersonality> records = {Record(10), Record(20)};
    // A code of -1 ends the list, so the valid order after it is ignored. In the second record the
    // same mark comes third and leaves two orders.
    SetOrder(records[0], 35, -1, 0, 0);
    SetOrder(records[0], 38, 1, 0, 0);
    SetOrder(records[1], 35, 1, 2, 0);
    SetOrder(records[1], 38, 7, 4, 2);
    SetOrder(records[1], 41, -1, 0, 0);
    SetOrder(records[1], 44, 1, 0, 0);
    const PersonalityTable table = Load(records);
    ASSERT_EQ(table.entries.size(), 2u);
    const Personality& first = *table.entries[0];
    EXPECT_EQ(first.firstDistance, Yards(100));
    // The second distance is stored squared, the first as it is.
    EXPECT_EQ(first.secondDistanceSq, FixedMul(Yards(20), Yards(20)));
    EXPECT_TRUE(first.standingOrders.empty());
    const Personality& second = *table.entries[1];
    ASSERT_EQ(second.standingOrders.size(), 2u);
    EXPECT_EQ(+second.standingOrders[1].code, 7);
    EXPECT_EQ(+second.standingOrders[1].aux1, 4);
    EXPECT_EQ(+second.standingOrders[1].aux2, 2);
    // Find takes the first entry whose id is at least the one asked for: 15 gives id 20 and 0
    // gives id 10. Past the largest id it falls back to the last entry, and an empty table gives
    // null.
    EXPECT_EQ(table.Find(15), &second);
    EXPECT_EQ(table.Find(99), &second);
    EXPECT_EQ(table.Find(0), &first);
    EXPECT_EQ(PersonalityTable{}.Find(1), nullptr);
    // The set factor counts in tenths: 250 yards times 15 / 10 is 375 yards.
    EXPECT_EQ(PersonalityArtyRange(0, true, &first),
              FixedPos::DivInt(FixedPos::MulInt(Yards(250), 15), 10));
    EXPECT_EQ(PersonalityArtyRange(5, false, &first), FixedPos{});
}

// A bad entry does not just drop out, it ends the list: the second record keeps its first order
// but loses the valid third one behind band 7. Each rejected entry is logged with its code and
// band.
TEST_F(PersonalityTest, BadCodesAndBandsEndTheStandingOrders) {
    std::vector<VuxPersonality> records = {Record(1), Record(2)};
    SetOrder(records[0], 35, 999, 0, 0);
    SetOrder(records[1], 35, 1, 1, 0);
    SetOrder(records[1], 38, 1, 7, 0);
    SetOrder(records[1], 41, 1, 0, 0);
    const PersonalityTable table = Load(records);
    EXPECT_TRUE(table.entries[0]->standingOrders.empty());
    EXPECT_EQ(table.entries[1]->standingOrders.size(), 1u);
    EXPECT_TRUE(Logged("standing order code 999 band 0 not used"));
    EXPECT_TRUE(Logged("standing order code 1 band 7 not used"));
}

TEST_F(PersonalityTest, PickingAStandingOrder) {
    std::vector<VuxPersonality> records = {Record(1)};
    SetOrder(records[0], 35, 1, 2, 0);  // fire beyond 150 yards
    SetOrder(records[0], 38, 10, 0, 0); // charge beyond 50 when it can engage
    SetOrder(records[0], 41, 7, 0, 5);  // advance needs morale 5
    SetOrder(records[0], 44, 7, 4, 0);  // advance beyond 250
    const PersonalityTable table = Load(records);
    const Personality& p = *table.entries[0];
    GameCommand out{};
    // Orders are tried in sequence and the first that fits wins. The distance must be greater than
    // the band's, so 151 passes band 2 and 150 does not; the band's distance is returned in the
    // amount.
    EXPECT_TRUE(p.PickStandingOrder(FixedPos::FromInt(151), 0, out, hq));
    EXPECT_EQ(+out.code, 1);
    EXPECT_EQ(FixedPos{out.amount}, Yards(150));
    // Inside band 2; charge cannot engage, morale too low, inside band 4.
    EXPECT_FALSE(p.PickStandingOrder(FixedPos::FromInt(150), 0, out, hq));
    hq.canEngage = true;
    // At 150 the first order still fails, but the second needs just more than 50 yards and an
    // enemy it can engage.
    EXPECT_TRUE(p.PickStandingOrder(FixedPos::FromInt(150), 0, out, hq));
    EXPECT_EQ(+out.code, 10);
    // Two enemies seen exceed the personality's limit of 1, so no order is given even at 300
    // yards, where the distance would suit the first one.
    hq.m_enemiesSeen.entries = {{1, Yards(1)}, {2, Yards(1)}};
    EXPECT_FALSE(p.PickStandingOrder(FixedPos::FromInt(300), 0, out, hq));
}

TEST_F(PersonalityTest, OnlyTheFourthOrderDrawsForItsChance) {
    std::vector<VuxPersonality> records = {Record(1)};
    SetOrder(records[0], 35, 1, 0, 0);
    SetOrder(records[0], 38, 1, 0, 0);
    SetOrder(records[0], 41, 1, 0, 0);
    SetOrder(records[0], 44, 7, 0, 0);
    // The fourth order's slots are 44 to 46, and slot 47 after them holds its chance. The first
    // three orders are followed directly by the next one, so their chance stays 0.
    records[0].values[47] = 50;
    const PersonalityTable table = Load(records);
    const auto& orders = table.entries[0]->standingOrders;
    ASSERT_EQ(orders.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(+orders[i].aux3, 0);
    EXPECT_EQ(+orders[3].aux3, 50);
}

class BattlePlanTest : public AiRuleTablesTest {
protected:
    void SetUp() override {
        AiRuleTablesTest::SetUp();
        // The plan boxes are fractions of the map's size, so it must be set before the plans are
        // loaded.
        MapSize = 8000;
        LoadBattlePlans(table);
    }
    BattlePlanTable table;
};

TEST_F(BattlePlanTest, TheBuiltInTableHasItsFrame) {
    ASSERT_EQ(table.plans.size(), 192u);
    size_t steps = 0;
    for (const auto& plan : table.plans) {
        steps += plan->steps.size();
        EXPECT_GE(plan->steps.size(), 1u);
        EXPECT_LE(plan->steps.size(), 7u);
        EXPECT_EQ(plan->value % 100, 0);
    }
    EXPECT_EQ(steps, 815u);
    EXPECT_EQ(table.maxPlanValue, 2400);
    // No module array is installed here, so no plays are counted beside the built-in plans.
    EXPECT_EQ(table.aiValueCount, 0);
    const BattlePlan& first = *table.plans.front();
    ASSERT_EQ(first.steps.size(), 3u);
    const FixedPos full = FixedPos::FromInt(8000);
    EXPECT_EQ(first.steps[1].time, 30 * 21600);
    // Three quarters of 8000 is 6000; the top of the first step is a quarter, 2000.
    EXPECT_EQ(first.steps[1].bottom, FixedPos::DivInt(FixedPos::MulInt(full, 3), 4));
    EXPECT_EQ(first.steps[0].top, FixedPos::DivInt(full, 4));
    const BattlePlan& last = *table.plans.back();
    EXPECT_EQ(last.value, 2400);
    EXPECT_EQ(last.corpsCount, 8);
    EXPECT_EQ(last.steps.back().step, 5);
    EXPECT_EQ(last.steps.back().time, 21600 * 60);
}

TEST_F(BattlePlanTest, PlansAreChosenByValueAndCorps) {
    // The value 250 is raised to the next one in the table, 300, and among those the plan for
    // three corps is taken.
    const BattlePlan* plan = table.PlanFor(250, 3);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->value, 300);
    EXPECT_EQ(plan->corpsCount, 3);
    // There is no plan for nine corps, so the one for eight serves.
    plan = table.PlanFor(250, 9);
    EXPECT_EQ(plan->value, 300);
    EXPECT_EQ(plan->corpsCount, 8);
    // A value above the highest plan gives the table's last plan, whatever the corps count.
    EXPECT_EQ(table.PlanFor(9999, 2), table.plans.back().get());
    StartTrail();
    for (int i = 0; i < 20; ++i) {
        const BattlePlan* random = table.RandomPlan(10, 10, 4);
        ASSERT_NE(random, nullptr);
        EXPECT_LE(random->value, 2400);
    }
    EXPECT_NE(table.RandomPlan(1, 0, 2), nullptr);
    EXPECT_EQ(BattlePlanTable{}.PlanFor(100, 1), nullptr);
}

TEST_F(BattlePlanTest, GeneratedPlansStayOnTheMap) {
    const BattlePlan* random = table.NewRandomPlan();
    ASSERT_FALSE(random->steps.empty());
    EXPECT_EQ(random->steps[0].step, 3);
    // The base box sits on the map corner, so fewer than nine steps.
    EXPECT_LT(random->steps.size(), 9u);
    // Starts at 1 because the base box, centred on the origin here, reaches one grid step off the
    // map. Numbering stays consecutive when a move that does not fit is left out: step i carries i
    // + 3.
    for (size_t i = 1; i < random->steps.size(); ++i) {
        EXPECT_EQ(random->steps[i].step, static_cast<int32_t>(i + 3));
        EXPECT_GE(random->steps[i].left, FixedPos{});
    }
    const BattlePlan* alt = table.NewRandomPlanAlt();
    EXPECT_EQ(alt->steps[1].step, 2);
    // The corners are passed with the larger one first. The plan must sort them, so left is 10 and
    // bottom is 90.
    const BattlePlan* box =
        table.NewBoxPlan(FixedVec2::FromInts(50, 90), FixedVec2::FromInts(10, 20));
    ASSERT_EQ(box->steps.size(), 8u);
    EXPECT_EQ(box->steps[7].left, FixedPos::FromInt(10));
    EXPECT_EQ(box->steps[7].bottom, FixedPos::FromInt(90));
    EXPECT_EQ(box->corpsCount, 8);
    // Each of the three calls above added its plan to the table's own list.
    EXPECT_EQ(table.generatedPlans.size(), 3u);
}

TEST_F(BattlePlanTest, GeneratedPlansCentreOnTheOpenObjectiveSnappedToTheGrid) {
    const FixedPos extent = FixedPos::FromInt(GetMapExtent());
    const FixedPos grid = FixedPos::DivInt(extent, 8);
    // Off the grid: nearest to (4, 4) eighths of the map.
    const FixedVec2 objective{FixedPos::DivInt(FixedPos::MulInt(extent, 33), 64),
                              FixedPos::DivInt(FixedPos::MulInt(extent, 31), 64)};
    // A global hook that supplies the objective. It captures the point by value and must be reset
    // below, or plans made by later tests would centre on it.
    PlanObjectiveCentre = [objective](FixedVec2& out) {
        out = objective;
        return true;
    };
    const FixedVec2 centre{FixedPos::MulInt(grid, 4), FixedPos::MulInt(grid, 4)};
    for (const BattlePlan* plan : {table.NewRandomPlan(), table.NewRandomPlanAlt()}) {
        const PlanStep& base = plan->steps.front();
        // The base box reaches one grid step from the centre on each side, which makes it two
        // eighths of the map wide.
        EXPECT_EQ(base.left, centre.x - grid);
        EXPECT_EQ(base.right, centre.x + grid);
        EXPECT_EQ(base.top, centre.y - grid);
        EXPECT_EQ(base.bottom, centre.y + grid);
    }
    EXPECT_EQ(table.NewRandomPlan()->steps.size(), 9u) << "away from the edges every move fits";
    PlanObjectiveCentre = nullptr;
    EXPECT_EQ(table.NewRandomPlan()->steps.front().left, -grid) << "no objective: the origin";
}

TEST_F(BattlePlanTest, PlaysComeFromTheModuleArray) {
    // Without a module array there is nothing to draw from, so the answer is null.
    EXPECT_EQ(table.RandomAiValue(1, 1), nullptr);
    std::array<VuxPlayRecord, 4> plays{};
    plays[0].value = 100;
    plays[1].value = 400;
    plays[2].value = 200;
    // A value of -1 ends the array, leaving three plays.
    plays[3].value = -1;
    CurrentAiData.plays = plays.data();
    LoadBattlePlans(table);
    EXPECT_EQ(table.aiValueCount, 3);
    EXPECT_EQ(table.maxAiValue, 400);
    // The plays are not sorted: the search runs in array order and stops at the first value that
    // is large enough, 400, although 200 would be closer. When none is large enough the last play
    // is returned, here the one worth 200.
    EXPECT_EQ(table.AiValueAtLeast(150), &plays[1]);
    EXPECT_EQ(table.AiValueAtLeast(500), &plays[2]);
    StartTrail();
    EXPECT_NE(table.RandomAiValue(3, 0), nullptr);
    table.maxAiValue = INT32_MAX;
    EXPECT_NE(table.RandomAiValue(-1000, 1), nullptr) << "a band beyond the int range is held";
}

class PlacedUnit : public CUnit {
public:
    // Places the unit on the x axis, so distances in the test are plain differences of x.
    explicit PlacedUnit(int x) : at(FixedVec2::FromInts(x, 0)) {}
    FixedVec2 Location() const override { return at; }
    FixedVec2 at;
};

// Entries are served in order, each taking the nearest unit still free, so an early entry can
// leave a later one with a farther unit or none.
TEST(AssignNearestUnits, PositionsTakeTheNearestUnitsInEntryOrder) {
    PlacedUnit a(0), b(100), c(200);
    std::array<VuxPlayEntry, 13> entries{};
    // Position 20 lies outside the 13 positions and must be skipped. Position 2 is marked used
    // below, so it gets no unit although it is listed.
    const uint8_t wanted[] = {20, 4, 1, 2, 3};
    for (size_t e = 0; e < 5; ++e)
        entries[e].pairs[1].number = wanted[e];
    std::array<FixedVec2, 13> positions{};
    positions[4] = FixedVec2::FromInts(190, 0);
    positions[1] = FixedVec2::FromInts(90, 0);
    positions[2] = FixedVec2::FromInts(0, 0);
    std::array<int32_t, 13> used{};
    used[2] = 1;
    std::array<CUnit*, 13> out{};
    AssignNearestUnits({&a, &b, &c}, 1, entries.data(), positions.data(), used.data(), out.data());
    // Position 4 at 190 takes the unit at 200, then position 1 at 90 takes the one at 100.
    // Position 3 was left at the origin and gets the remaining unit.
    EXPECT_EQ(out[4], &c);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[3], &a);
    EXPECT_EQ(out[2], nullptr);
    out = {};
    AssignNearestUnits({&a, &b}, 1, entries.data(), positions.data(), used.data(), out.data());
    // With two units position 4 takes the one at 100, so position 1 must accept the one at 0 and
    // nothing is left for position 3.
    EXPECT_EQ(out[4], &b);
    EXPECT_EQ(out[1], &a);
    EXPECT_EQ(out[3], nullptr);
}

} // namespace
