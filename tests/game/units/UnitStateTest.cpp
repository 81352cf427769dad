// The state step and state changes: the fire cycle of each figure on
// scripted ticks, volley fire, figures leaving the cycle or rising from cover
// in the moving states, and the figure work of every state change.
#include "game/units/FormationTable.h"
#include "tests/game/units/CombatFixture.h"

namespace unittest {
namespace {

// A shooter of 12 men in three figures, a lead and two of six men, stands 100 units from its
// target. The lead fires no shots, so a figure's fire costs six rounds. Of the figure states used
// here, 2 is loading, 3 ready, 4 firing and 8 lying.
class UnitStateTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        shooter = Regiment(1, 1, 12, 2000, 2000);
        target = Regiment(2, 1, 600, 2000, 2100);
        Sight(*shooter, *target, 100);
        shooter->m_ammo = 1000;
        shooter->m_reloadTicks = 30;
        // The tests index figures 0 to 2, so any other count has to stop the test here.
        ASSERT_EQ(shooter->m_figureCount, 3);
    }
    // One state step a frame long.
    void Tick() { shooter->UpdateState(kFrameTicks + 1); }

    CUnit* shooter = nullptr;
    CUnit* target = nullptr;
};

TEST_F(UnitStateTest, FireCycleLoadsReadiesFiresAtTheFireFrameAndReloads) {
    SetFigure(*shooter, 1, 2);
    // A reload of 1000 does not end within eight ticks, and the lead does not shoot even in state
    // 4, so the losses and the spent rounds all come from figure 1.
    SetFigure(*shooter, 2, 2, 0, 1000);
    SetFigure(*shooter, 0, 4, 1);
    const int menBefore = target->m_menNow;
    std::vector<int> states;
    std::vector<int> losses;
    for (int tick = 0; tick < 8; ++tick) {
        Tick();
        states.push_back(shooter->m_men[1].state);
        losses.push_back(menBefore - target->m_menNow);
    }
    // Figure 1 loads during ticks 0 to 2 and enters state 4 at tick 3 with frame 0. Frame 2 falls
    // on tick 5, when six men are lost, and at tick 7 it is loading again.
    EXPECT_EQ(states, (std::vector<int>{2, 2, 2, 4, 4, 4, 4, 2}));
    EXPECT_EQ(losses, (std::vector<int>{0, 0, 0, 0, 0, 6, 6, 6})) << "six men fire at frame 2";
    EXPECT_EQ(shooter->m_ammo, 994) << "the lead never fires";
    EXPECT_EQ(shooter->m_men[1].reloadTicks, 30 - 3 * (kFrameTicks + 1)) << "counted while above 0";
    EXPECT_EQ(shooter->m_men[2].state, 3) << "ready, waiting for its reload";
}

TEST_F(UnitStateTest, AUnitOfOneFigureNeverFires) {
    shooter->m_figureCount = 1;
    // The single figure is the lead, so even the firing state spends no round.
    SetFigure(*shooter, 0, 4, 1);
    for (int tick = 0; tick < 8; ++tick)
        Tick();
    EXPECT_EQ(shooter->m_ammo, 1000);
}

TEST_F(UnitStateTest, AVolleyWaitsForRangeIsMarkedThenFiresTogether) {
    shooter->m_classType->type->params[13] = 100;
    // The limit is the class value of 100 plus the unit's own modifiers; range + 1 and range then
    // test it from both sides.
    const int range = shooter->OwnModifierSum(31) + 100;
    shooter->m_flags |= kWorkVolley | kWorkHoldingFort | kWorkFormed | kWorkLocked;
    SetFigure(*shooter, 1, 3);
    SetFigure(*shooter, 2, 3);
    Sight(*shooter, *target, range + 1);
    shooter->UpdateState(1);
    EXPECT_EQ(shooter->m_flags & (kWorkVolley | kWorkVolleyDue), kWorkVolley) << "just beyond";
    EXPECT_EQ(shooter->m_men[1].state, 3);
    Sight(*shooter, *target, range);
    // A volley in range takes two steps. This one turns kWorkVolley into kWorkVolleyDue and spends
    // nothing; the next clears that mark and fires both figures, 2 times 6 rounds, taking 1000 to
    // 988.
    shooter->UpdateState(1);
    EXPECT_EQ(shooter->m_flags & (kWorkVolley | kWorkVolleyDue), kWorkVolleyDue);
    EXPECT_EQ(shooter->m_flags & (kWorkHoldingFort | kWorkFormed | kWorkLocked),
              kWorkHoldingFort | kWorkFormed | kWorkLocked)
        << "the fort hold, the formed bit and the lock survive the marking";
    EXPECT_EQ(shooter->m_ammo, 1000);
    shooter->UpdateState(1);
    EXPECT_EQ(shooter->m_flags & kWorkVolleyDue, 0u);
    for (int figure : {1, 2}) {
        EXPECT_EQ(shooter->m_men[static_cast<size_t>(figure)].state, 4) << figure;
        EXPECT_TRUE(shooter->m_men[static_cast<size_t>(figure)].flags & kManFired) << figure;
    }
    EXPECT_EQ(shooter->m_ammo, 988);
}

TEST_F(UnitStateTest, ARetreatTakesAFigureOutOfTheCycleOnlyWithOver100TicksToReload) {
    shooter->m_destination.position = FixedVec2::FromInts(2000, 100);
    // The step counts its tick before it compares: 102 becomes 101, over the limit, and the figure
    // goes to state 5, while 101 becomes 100 and the figure stays loading.
    for (const auto& [reload, state] : {std::pair{102, 5}, std::pair{101, 2}}) {
        shooter->m_state = 10;
        SetFigure(*shooter, 1, 2, 2, reload);
        shooter->UpdateState(1);
        EXPECT_EQ(shooter->m_men[1].state, state) << reload;
    }
}

TEST_F(UnitStateTest, LyingFiguresRiseFourTimesFasterInARetreat) {
    shooter->m_destination.position = FixedVec2::FromInts(2000, 100);
    // In state 10 a step of 100 ticks counts as 400 and uses up the hold, so the figure takes its
    // pending state 5. In state 9 it counts as 100, and with 300 left the figure still lies.
    for (const auto& [unitState, figureState] : {std::pair{10, 5}, std::pair{9, 8}}) {
        shooter->m_state = static_cast<uint8_t>(unitState);
        SetFigure(*shooter, 1, 8);
        shooter->m_men[1].holdTicks = 400;
        shooter->m_men[1].pendingState = 5;
        shooter->UpdateState(100);
        EXPECT_EQ(shooter->m_men[1].state, figureState) << unitState;
    }
}

TEST_F(UnitStateTest, ChangeStateDoesEachStatesFigureWork) {
    CurrentGameTime = 9000;
    // The changes below build on each other, so their order matters. State 0 clears 0x02, 0x04,
    // 0x08 and 0x20, together 0x2E; 0x40 lasts until the change to state 4.
    shooter->m_flags |= 0x02 | 0x04 | 0x08 | 0x20 | 0x40;
    shooter->ChangeState(1, 0);
    EXPECT_EQ(shooter->m_flags & 0x2E, 0u);
    EXPECT_TRUE(shooter->m_flags & 0x40) << "kept while walking";
    EXPECT_EQ(shooter->m_stateTime, 9000);
    shooter->ChangeState(1, 4);
    EXPECT_FALSE(shooter->m_flags & 0x40);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shooter->m_men[static_cast<size_t>(i)].state, 2) << "a short reload loads";
    shooter->ChangeState(1, 9);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shooter->m_men[static_cast<size_t>(i)].state, 9);
        EXPECT_TRUE(shooter->m_men[static_cast<size_t>(i)].flags & kManReversed);
    }
    // Forming in state 1 gives the lead's facing to the figures behind it, so the lead must be
    // turned first.
    shooter->m_men[0].pose.facing = FixedVec2::FromInts(1, 0);
    shooter->ChangeState(1, 1);
    EXPECT_TRUE(shooter->m_flags & kWorkFormed);
    EXPECT_EQ(shooter->m_men[2].pose.facing, FixedVec2::FromInts(1, 0));
    // The same change to state 4 put the figures in state 2 above; with this flag they skip the
    // loading and have no reload left.
    shooter->m_flags |= kWorkVolley;
    shooter->ChangeState(1, 4);
    EXPECT_EQ(shooter->m_men[1].state, 3) << "ready at once for a volley";
    EXPECT_EQ(shooter->m_men[1].reloadTicks, 0);
    // The melee change pairs the figures with those of this target, so it has to be set
    // beforehand.
    shooter->m_meleeTarget = target;
    shooter->ChangeState(1, 7);
    EXPECT_EQ(shooter->m_men[1].state, 6) << "figures charge into the melee";
    EXPECT_GT(shooter->m_men[1].meleePartner, 0);
}

TEST_F(UnitStateTest, ALyingFigurePastTheLeadHoldsANewStateAsPending) {
    FixedRandomMode = 0;
    SetFigure(*shooter, 0, 8);
    SetFigure(*shooter, 1, 8);
    shooter->ChangeState(1, 2);
    EXPECT_EQ(shooter->m_men[0].state, 2) << "the lead rises at once";
    EXPECT_EQ(shooter->m_men[1].state, 8);
    EXPECT_EQ(shooter->m_men[1].pendingState, 2);
    EXPECT_GT(shooter->m_men[1].holdTicks, 1);
    // Changed from 2 to 3 to show that the figure rises into whatever is pending when the hold
    // ends. A hold of 5 is used up by one step of 5 ticks.
    shooter->m_men[1].pendingState = 3;
    shooter->m_men[1].holdTicks = 5;
    shooter->UpdateState(5);
    EXPECT_EQ(shooter->m_men[1].state, 3) << "the hold ran out";
}

TEST_F(UnitStateTest, FormationSlotsOutsideTheSpriteSetsFallBackToSetZero) {
    // The unit holds a plain pointer to these local definitions, so they must outlive the steps
    // that read them.
    FormationDef one = *shooter->m_formation;
    one.slotCount = 1;
    shooter->m_formation = &one;
    shooter->m_men[2].spriteSet = 0;
    shooter->UpdateState(1);
    EXPECT_EQ(shooter->m_men[2].spriteSet, 0) << "one slot gives no slot value";
    FormationDef bad = *shooter->m_formation;
    // The copy was taken from `one`, so the count must go back to 3 before slot 2 is used. Its
    // index 9 lies outside the sets, so it is logged and the figure gets set 0.
    bad.slotCount = 3;
    bad.slots[2].spriteSet = 9;
    shooter->m_formation = &bad;
    shooter->UpdateState(1);
    EXPECT_EQ(shooter->m_men[2].spriteSet, 0);
    EXPECT_TRUE(Logged("ERROR Form Sprite Request. Form:" + bad.name + " Class:LINEINF Index:9"));
    EXPECT_EQ(shooter->m_men[0].spriteSet, -1);
}

} // namespace
} // namespace unittest
