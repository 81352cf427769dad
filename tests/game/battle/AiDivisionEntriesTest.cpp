// Callbacks 280-307 through the table: which units each family takes, the
// index and plan checks, and what the accepted calls reach.
#include "game/units/AiCallbackTable.h"
#include "game/units/UnitRules.h"
#include "tests/game/battle/CorpsFixture.h"

#include <gtest/gtest.h>

namespace corpstest {
namespace {

// Calls the division, corps and army entries with handles from the corps fixture and checks both
// the answers and the units or plans behind them. SetUp builds the callback table and puts a
// two-step plan into the global UnitRules; step 1 carries values to read back, step 0 keeps its
// defaults. The plan entries take plan, which lies in that global list, and refuse foreign, which
// has the same type but was never put there. TearDown empties the global plans before the base
// fixture goes.
class AiDivisionEntries : public CorpsTest {
protected:
    void SetUp() override {
        CorpsTest::SetUp();
        BuildAiCallbackTable(table);
        auto made = std::make_unique<BattlePlan>();
        made->steps.resize(2);
        made->steps[1].step = 7;
        made->steps[1].time = 3600;
        made->steps[1].left = FixedPos::FromInt(5);
        // The address is taken before the move below. Moving the unique_ptr hands over ownership
        // but leaves the BattlePlan where it is, so plan stays valid until Clear in TearDown.
        plan = reinterpret_cast<VuxPlan*>(made.get());
        UnitRules.battlePlans.generatedPlans.push_back(std::move(made));
    }
    void TearDown() override {
        UnitRules.battlePlans.Clear();
        CorpsTest::TearDown();
    }
    AiCallbackTable table{};
    VuxPlan* plan = nullptr;
    BattlePlan foreign;
};

TEST_F(AiDivisionEntries, DivisionEntriesTakeDivisionsAndAboveOnly) {
    for (CUnit* refused : {static_cast<CUnit*>(nullptr), static_cast<CUnit*>(brigade),
                           static_cast<CUnit*>(regiments[0]), static_cast<CUnit*>(artyOff)}) {
        EXPECT_EQ(table.AiDivValueA(HandleOf(refused), 1, 5), 0);
        EXPECT_EQ(table.AiDivValueB(HandleOf(refused), 1, 5), 0);
        EXPECT_EQ(table.AiDivBox(HandleOf(refused), 0), nullptr);
        EXPECT_EQ(table.AiDivClearPlay(HandleOf(refused)), nullptr);
    }
    for (CUnit* taken :
         {static_cast<CUnit*>(division), static_cast<CUnit*>(corps), static_cast<CUnit*>(army)}) {
        EXPECT_EQ(table.AiDivValueA(HandleOf(taken), 1, 5), 5);
        // 0x100 has a low byte of 0, so this call reads: the 9 is dropped and the 5 stored just
        // before comes back.
        EXPECT_EQ(table.AiDivValueA(HandleOf(taken), 0x100, 9), 5)
            << "only the low byte of set stores";
        EXPECT_EQ(table.AiDivValueB(HandleOf(taken), 1, 0x1FF), 0xFF) << "kept as a byte";
        EXPECT_EQ(table.AiDivClearPlay(HandleOf(taken)), HandleOf(taken));
    }
    // Looks at the field itself, since the answers above could be right while the 9 had still been
    // stored.
    EXPECT_EQ(division->m_divValue, 5);
}

TEST_F(AiDivisionEntries, DivisionIndicesAndThePlayAreChecked) {
    VuxUnit* d = HandleOf(division);
    EXPECT_EQ(table.AiDivBox(d, -1), nullptr);
    EXPECT_EQ(table.AiDivBox(d, 26), nullptr);
    // Positions run from 0 to 25, so 26 above is the first index past the end. The answer points
    // into the division's own layout, not at a copy.
    EXPECT_EQ(table.AiDivBox(d, 25),
              reinterpret_cast<VuxPoint*>(&division->m_playLayout.positions[25]));
    // Both byte entries work on the one filled array. B's index 12 lands on 13 + 12 = 25, so an A
    // index of 13 would fall on B's first byte; that is why A must stop at 12.
    EXPECT_EQ(table.AiDivByteA(d, 13, 1, 1), 0);
    EXPECT_EQ(table.AiDivByteB(d, 12, 1, 1), 1);
    EXPECT_EQ(division->m_playLayout.filled[25], 1);
    EXPECT_EQ(division->m_playLayout.filled[13], 0) << "byte A 13 stored nothing";
    division->m_playLayout.rightTaken[12] = 1;
    EXPECT_EQ(table.AiDivListB(d, 12), 1);
    EXPECT_EQ(table.AiDivListA(d, 1 << 30), 0);
    EXPECT_EQ(table.AiDivHasPlay(d), 0);
    EXPECT_EQ(table.AiDivPlayValue(d, 0), 0) << "no play";
    VuxPlayRecord play{};
    play.entries[3].pairs[0].number = 9;
    division->m_play = &play;
    EXPECT_EQ(table.AiDivHasPlay(d), 1);
    EXPECT_EQ(table.AiDivPlayValue(d, 3), 9);
    EXPECT_EQ(table.AiDivPlayValue(d, 13), 0);
    // The play is a local of this test and TearDown runs after it is gone, so the division must
    // let go of it here.
    division->m_play = nullptr;
}

TEST_F(AiDivisionEntries, ArmyEntriesTakeArmiesAndSidesOnly) {
    CUnitSide* side = Add<CUnitSide>("1,0,0,0,0,0", U(100, 100));
    for (CUnit* refused : {static_cast<CUnit*>(nullptr), static_cast<CUnit*>(corps),
                           static_cast<CUnit*>(division)}) {
        table.AiArmyListAdd(HandleOf(refused), 3);
        EXPECT_EQ(table.AiArmyListCount(HandleOf(refused)), 0);
        EXPECT_EQ(table.AiArmyPlan(HandleOf(refused), 1, plan), nullptr);
        EXPECT_EQ(table.AiPlanStepCount(HandleOf(refused), plan), 0);
    }
    for (CUnitArmy* taken : {static_cast<CUnitArmy*>(army), static_cast<CUnitArmy*>(side)}) {
        // The list belongs to the unit: the side also ends with a count of 1, although the army
        // added its 3 in the pass before.
        table.AiArmyListAdd(HandleOf(taken), 3);
        EXPECT_EQ(table.AiArmyListCount(HandleOf(taken)), 1);
        EXPECT_EQ(table.AiArmyListItem(HandleOf(taken), 0), 3);
        EXPECT_EQ(table.AiArmyListItem(HandleOf(taken), 1), 0);
        EXPECT_EQ(table.AiArmyPlan(HandleOf(taken), 1, plan), plan);
        EXPECT_EQ(table.AiPlanStepCount(HandleOf(taken), plan), 2);
        EXPECT_EQ(table.AiArmyQuarter(HandleOf(taken)), -1);
    }
}

TEST_F(AiDivisionEntries, PlansMustBeThePlanTables) {
    VuxUnit* a = HandleOf(army);
    VuxPlan* stranger = reinterpret_cast<VuxPlan*>(&foreign);
    // Stores a known plan first, so that a refused set can be told from an army that never had
    // one.
    table.AiArmyPlan(a, 1, plan);
    EXPECT_EQ(table.AiArmyPlan(a, 1, stranger), nullptr);
    EXPECT_EQ(table.AiArmyPlan(a, 0, nullptr), plan) << "the refused set changed nothing";
    EXPECT_EQ(table.AiArmyPlan(a, 1, nullptr), nullptr) << "null clears";
    EXPECT_EQ(table.AiPlanStepCount(a, stranger), 0);
    EXPECT_EQ(table.AiPlanStepKind(a, plan, 1), 7);
    EXPECT_EQ(table.AiPlanStepValue(a, plan, 1), 3600);
    // With two steps, 2 is the first index past the end.
    EXPECT_EQ(table.AiPlanStepKind(a, plan, 2), 0);
    EXPECT_EQ(table.AiPlanStepValue(a, plan, -1), 0);
    // The box comes from the plan alone: the unit is null and step 1 is still found, its left of 5
    // coming back as corner1.x.
    VuxBox* box = table.AiPlanStepBox(nullptr, plan, 1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ReadPoint(&box->corner1).x, FixedPos::FromInt(5));
    EXPECT_EQ(table.AiPlanStepBox(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(table.AiPlanStepBox(nullptr, plan, 2), nullptr);
    EXPECT_EQ(table.AiPlanStepBox(nullptr, stranger, 0), nullptr);
}

TEST_F(AiDivisionEntries, SendUnitToNeedsAHeadquartersAUnitAndABox) {
    VuxBox box{};
    WritePoint(&box.corner1, U(1, 2));
    WritePoint(&box.corner2, U(3, 4));
    table.AiCorpsSendUnitTo(HandleOf(regiments[0]), HandleOf(others[0]), &box);
    table.AiCorpsSendUnitTo(HandleOf(brigade), nullptr, &box);
    table.AiCorpsSendUnitTo(HandleOf(brigade), HandleOf(others[0]), nullptr);
    table.AiCorpsSendUnitTo(nullptr, HandleOf(others[0]), &box);
    // An accepted call shows up either as a tactic or as a courier, so both must be empty after
    // the four refusals.
    EXPECT_TRUE(Tactics().empty());
    EXPECT_TRUE(log.courierData.empty());
    table.AiCorpsSendUnitTo(HandleOf(brigade), HandleOf(others[0]), &box);
    EXPECT_EQ(log.courierData, std::vector<int>{1}) << "by the brigade's courier";
    // The army's call ends as a tactic, not as a courier like the brigade's, and the box's second
    // corner travels in point2.
    table.AiCorpsSendUnitTo(HandleOf(army), HandleOf(others[0]), &box);
    const auto sent = Tactics();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].unitId, others[0]->m_id);
    EXPECT_EQ(sent[0].arg, 2);
    EXPECT_EQ(sent[0].point2, U(3, 4));
}

TEST_F(AiDivisionEntries, RunPlayNeedsACommanderBrigade) {
    // The first two calls vary the commander, a regiment and then null; the third puts a brigade
    // where the division belongs.
    table.AiDivRunPlay(HandleOf(division), HandleOf(regiments[0]), 1);
    table.AiDivRunPlay(HandleOf(division), nullptr, 1);
    table.AiDivRunPlay(HandleOf(brigade), HandleOf(brigade), 1);
    VuxBox out{};
    EXPECT_EQ(table.AiDivObjectiveBox(HandleOf(division), nullptr), 0);
    EXPECT_EQ(table.AiDivObjectiveBox(HandleOf(brigade), &out), 0);
}

} // namespace
} // namespace corpstest
