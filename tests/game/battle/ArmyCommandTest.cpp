// The army's re-evaluation (plan and map quarter) and how it passes a help
// request to the nearest corps that can serve it.
#include "game/units/UnitRules.h"
#include "tests/game/battle/CorpsFixture.h"

#include <gtest/gtest.h>

namespace corpstest {
namespace {

// Adds one battle plan and two objectives to the corps set-up. With a single plan on the list,
// whichever plan the army picks must be that one.
class ArmyTest : public CorpsTest {
protected:
    void SetUp() override {
        CorpsTest::SetUp();
        army->m_objectiveList = {4, 5};
        auto plan = std::make_unique<BattlePlan>();
        plan->value = 100;
        plan->corpsCount = 1;
        plan->steps.resize(1);
        // The global list takes ownership of the plan, so TearDown clears it to keep it out of
        // later tests.
        UnitRules.battlePlans.plans.push_back(std::move(plan));
        UnitRules.battlePlans.maxPlanValue = 100;
    }
    void TearDown() override {
        UnitRules.battlePlans.Clear();
        CorpsTest::TearDown();
    }
};

TEST_F(ArmyTest, PlayOptionKeepsNoPlanAndQuarterZero) {
    AiGame.playOption = 3;
    // At (7000, 7000) the army would be in quarter 3, so the 0 comes from the play option and not
    // from its position. The -1 before the call means that no quarter has been worked out yet.
    Place(*army, U(7000, 7000));
    EXPECT_EQ(army->m_quarter, -1);
    army->ReEvalTactics();
    EXPECT_EQ(army->m_plan, nullptr);
    EXPECT_EQ(army->m_quarter, 0);
    EXPECT_TRUE(army->m_objectiveList.empty());
    EXPECT_TRUE(Tactics().empty()) << "the army shares no divisions out itself";
}

TEST_F(ArmyTest, QuarterIsTakenFromHalfTheMap) {
    AiGame.playOption = 0;
    const struct {
        FixedVec2 at;
        int32_t quarter;
    } cases[] = {{U(4000, 4000), 3}, {U(3999, 3999), 0}, {U(4000, 100), 1}, {U(100, 7000), 2}};
    // Half the map is 4000. Reaching it in x adds 1 and in y adds 2, so (4000, 100) gives 1, (100,
    // 7000) gives 2 and (3999, 3999) gives 0.
    for (const auto& c : cases) {
        Place(*army, c.at);
        army->ReEvalTactics();
        EXPECT_EQ(army->m_quarter, c.quarter);
        EXPECT_EQ(army->m_plan, UnitRules.battlePlans.plans[0].get());
    }
}

TEST_F(ArmyTest, HelpGoesToTheNearestCorpsThatCanServeIt) {
    UnderArmy();
    TestDivision* asking = AddDivision(U(1000, 1000), 1);
    CUnitCorp* far = Add<CUnitCorp>("1,1,2,0,0,0", U(7000, 7000));
    CUnitCorp* nearButBusy = Add<CUnitCorp>("1,1,3,0,0,0", U(1200, 1000));
    Link(*army, {far, nearButBusy});
    auto* free = Add<TestDivision>("1,1,2,1,0,0", U(6000, 6000));
    auto* busy = Add<TestDivision>("1,1,3,1,0,0", U(1300, 1000));
    // The corps 200 units away has only this engaged division, so the request must pass to the far
    // one.
    busy->engaged = true;
    Link(*far, {free});
    Link(*nearButBusy, {busy});
    // With true the army only says whether help is possible and queues nothing; with false it also
    // sends the request.
    EXPECT_TRUE(army->HandleHelpRequest(asking, true));
    EXPECT_TRUE(Queued(CmdHelp).empty());
    EXPECT_TRUE(army->HandleHelpRequest(asking, false));
    const auto help = Queued(CmdHelp);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].unitId, far->m_id) << "the first corps is asked too: it has no free division";
    EXPECT_EQ(help[0].arg, asking->m_id);
    EXPECT_EQ(help[0].point, asking->Location());
}

TEST_F(ArmyTest, HelpNoCorpsCanServeIsRefusedWithoutSending) {
    UnderArmy();
    // The asker is the only division added, and it cannot answer its own request.
    TestDivision* asking = AddDivision(U(1000, 1000), 1);
    EXPECT_FALSE(army->HandleHelpRequest(asking, false));
    EXPECT_TRUE(Queued(CmdHelp).empty());
    army->m_takeCommand = true;
    EXPECT_TRUE(army->HandleHelpRequest(asking, false)) << "a human-commanded army only answers";
}

TEST_F(ArmyTest, SendToBoxCarriesAQuadrantTaskForTheUnit) {
    TestDivision* d = AddDivision(U(1000, 1000));
    // The box travels as its two corners, (10, 20) in point and (30, 40) in point2.
    SendUnitToBox(*army, *d, Box(10, 20, 30, 40));
    const auto sent = TacticsFor(*d);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].arg, 2);
    EXPECT_EQ(sent[0].point, U(10, 20));
    EXPECT_EQ(sent[0].point2, U(30, 40));
}

} // namespace
} // namespace corpstest
