// Orders that link a unit to others: the brigade link, following, guarding,
// targets and unit picks, hiding and showing through a superior's
// hand-overs.
#include "game/units/CUnitBrig.h"
#include "tests/game/units/OrdersFixture.h"

#include <algorithm>

namespace unittest {
namespace {

// Runs orders that tie one unit to another on a small ready-made battle, and checks the links they
// leave in the brigade lists, the follow and target fields and the superior pointer. SetUp finds
// the units by name: B1 commands R1 and R2, while E1 is an enemy. An order reaches its unit
// through Run, or through Named when it must carry another unit's name or id. A true result means
// the order was handled, not that it changed anything, so the tests also read the fields.
class UnitOrderLinksTest : public OrdersFixture {
protected:
    void SetUp() override {
        OrdersFixture::SetUp();
        BuildSmallBattle();
        brigade = dynamic_cast<CUnitBrig*>(TheUnitList.FindUnitByName("B1"));
        first = TheUnitList.FindUnitByName("R1");
        second = TheUnitList.FindUnitByName("R2");
        foe = TheUnitList.FindUnitByName("E1");
        // The cast gives null if B1 is not a CUnitBrig. A failed assertion in SetUp keeps the test
        // body from running, so the tests may use these pointers unchecked.
        ASSERT_TRUE(brigade && first && second && foe);
        ASSERT_EQ(first->m_superior, brigade);
    }
    static bool Holds(const std::vector<CUnit*>& list, const CUnit* unit) {
        return std::find(list.begin(), list.end(), unit) != list.end();
    }
    // The text names the other unit and arg may carry its id. The default of -1 names no unit, so
    // a test that leaves arg out depends on the text alone.
    static bool Named(CUnit& unit, int32_t code, const char* name, int32_t arg = -1) {
        GameCommand command = Order(unit, code, arg);
        SetCommandText(command.text, name);
        return unit.ExecuteCommand(command);
    }

    CUnitBrig* brigade = nullptr;
    CUnit* first = nullptr;
    CUnit* second = nullptr;
    CUnit* foe = nullptr;
};

// An attached regiment is in m_subordinates, a detached one in m_detachedUnits, and the
// kUnitDetached flag must agree with the list it is in. With the toggle flag each of the two
// orders turns into its opposite when the unit is already in the state it asks for.
TEST_F(UnitOrderLinksTest, AttachAndDetachMoveTheUnitBetweenTheBrigadeLists) {
    EXPECT_TRUE(Run(*first, order::kDetach));
    EXPECT_TRUE(first->m_unitFlags & kUnitDetached);
    EXPECT_TRUE(Holds(brigade->m_detachedUnits, first));
    EXPECT_FALSE(Holds(brigade->m_subordinates, first));
    // The unit is already detached, so a working toggle would attach it here. Together with
    // kFlagAll the toggle is ignored and the order stays a plain detach.
    EXPECT_TRUE(Run(*first, order::kDetach, 0, order::kFlagToggle | order::kFlagAll));
    EXPECT_TRUE(first->m_unitFlags & kUnitDetached) << "no toggle with the pass-down flag";
    EXPECT_TRUE(Run(*first, order::kDetach, 0, order::kFlagToggle));
    EXPECT_FALSE(first->m_unitFlags & kUnitDetached) << "toggled back";
    EXPECT_TRUE(Holds(brigade->m_subordinates, first));
    // The unit is attached again by now, so the toggled attach detaches it.
    EXPECT_TRUE(Run(*first, order::kAttach, 0, order::kFlagToggle));
    EXPECT_TRUE(first->m_unitFlags & kUnitDetached);
    EXPECT_TRUE(Run(*first, order::kAttach));
    EXPECT_FALSE(first->m_unitFlags & kUnitDetached);
    EXPECT_FALSE(Holds(brigade->m_detachedUnits, first));
}

TEST_F(UnitOrderLinksTest, FollowTakesANameOrAnId) {
    EXPECT_TRUE(Named(*first, order::kFollow, "R2"));
    EXPECT_EQ(first->m_followUnit, second);
    // Empty text leaves the id to decide. Following, unlike guarding, takes an enemy too.
    EXPECT_TRUE(Named(*first, order::kFollow, "", foe->m_id));
    EXPECT_EQ(first->m_followUnit, foe);
    // When neither the name nor the id finds a unit, the old link to the foe is cleared rather
    // than kept.
    EXPECT_TRUE(Named(*first, order::kFollow, "NOBODY", 9999));
    EXPECT_EQ(first->m_followUnit, nullptr);
}

// Neither order sets a target or a guard itself. Each starts a pick whose command carries the
// matching Sel code, to be run once a unit is chosen. The target pick keeps the order's argument 3
// and its text, while the guard pick is built new, so its argument 5 becomes 0 and only the unit
// id is filled in.
TEST_F(UnitOrderLinksTest, GuardAndTargetStartAUnitPick) {
    GameCommand target = Order(*first, order::kTarget, 3);
    SetCommandText(target.text, "hint");
    EXPECT_TRUE(first->ExecuteCommand(target));
    EXPECT_TRUE(Run(*first, order::kGuard, 5));
    ASSERT_EQ(picks.size(), 2u);
    const GameCommand pickTarget = picks[0];
    const GameCommand pickGuard = picks[1];
    const int32_t codes[] = {pickTarget.code, pickGuard.code};
    EXPECT_EQ(codes[0], order::kTargetSel);
    EXPECT_EQ(codes[1], order::kGuardSel);
    const int32_t args[] = {pickTarget.arg, pickGuard.arg};
    EXPECT_EQ(args[0], 3) << "a copy of the order";
    EXPECT_EQ(args[1], 0) << "a fresh order for this unit";
    const int32_t guardUnit = pickGuard.unitId;
    EXPECT_EQ(guardUnit, first->m_id);
    EXPECT_EQ(CommandTextOf(pickTarget.text), "hint");
}

// A refused choice still returns true, so only m_targetUnitId tells the cases apart; -1 means no
// target. The foe comes last because a target set earlier would hide a wrong refusal.
TEST_F(UnitOrderLinksTest, TargetSelTakesOnlyAnAvailableEnemy) {
    EXPECT_TRUE(Named(*first, order::kTargetSel, "R2"));
    EXPECT_EQ(first->m_targetUnitId, -1) << "a friend";
    EXPECT_TRUE(Named(*first, order::kTargetSel, "R1"));
    EXPECT_EQ(first->m_targetUnitId, -1) << "itself";
    foe->m_hidden = true;
    EXPECT_TRUE(Named(*first, order::kTargetSel, "E1"));
    EXPECT_EQ(first->m_targetUnitId, -1) << "not available";
    foe->m_hidden = false;
    EXPECT_TRUE(Named(*first, order::kTargetSel, "", foe->m_id));
    EXPECT_EQ(first->m_targetUnitId, foe->m_id);
}

TEST_F(UnitOrderLinksTest, GuardSelStopsFollowsAFriendAndDetaches) {
    // A goal far away makes the stop visible: the order must pull the destination back to where
    // the unit stands.
    first->m_destination.position = FixedVec2::FromInts(5000, 5000);
    EXPECT_TRUE(Named(*first, order::kGuardSel, "E1"));
    EXPECT_EQ(first->m_followUnit, nullptr) << "not an enemy";
    EXPECT_EQ(first->m_state, 0) << "but it stopped";
    EXPECT_EQ(first->m_destination.position, first->Location());
    // The id travels as text while arg stays at -1, so the text must be tried as a number once no
    // unit bears that name.
    const std::string id = std::to_string(second->m_id);
    EXPECT_TRUE(Named(*first, order::kGuardSel, id.c_str()));
    EXPECT_EQ(first->m_followUnit, second) << "the text read as an id";
    EXPECT_EQ(first->m_guardMode, 1);
    EXPECT_TRUE(first->m_unitFlags & kUnitDetached);
}

TEST_F(UnitOrderLinksTest, HidingAndShowingFollowTheSuperiorsHandOvers) {
    const int32_t men = brigade->m_headCount;
    EXPECT_TRUE(Run(*first, order::kHideUnit));
    EXPECT_TRUE(first->m_hidden);
    EXPECT_TRUE(Holds(brigade->m_hiddenUnits, first));
    // A hidden unit's men leave the brigade's head count, so the count must be taken before the
    // order.
    EXPECT_EQ(brigade->m_headCount, men - first->m_menNow);
    EXPECT_FALSE(Run(*first, order::kHideUnit)) << "hidden: only showing";

    CUnit* side = TheUnitList.FindUnitByName("S1");
    // While the regiment is hidden, its brigade hands over to S1. Showing follows m_offshootId and
    // puts the regiment under S1 instead of B1.
    brigade->m_offshootId = side->m_id;
    EXPECT_TRUE(Run(*first, order::kShowUnit));
    EXPECT_FALSE(first->m_hidden);
    EXPECT_EQ(first->m_superior, side) << "the hand-over is followed";
}

// The rounds try an id that no unit has, a ring from the brigade to S1 and back, and a brigade
// that hands over to itself. SetHidden must come back from each instead of going round for ever,
// and must leave the regiment with one of the two real superiors.
TEST_F(UnitOrderLinksTest, ShowingStopsAtBrokenAndCircularHandOvers) {
    CUnit* side = TheUnitList.FindUnitByName("S1");
    for (const auto& [brigadeNext, sideNext] : {std::pair<int16_t, int16_t>{9999, -1},
                                                {side->m_id, brigade->m_id},
                                                {brigade->m_id, -1}}) {
        // An earlier round may have left the regiment under S1, so it is put back under the
        // brigade and hidden again before the links change.
        first->m_superior = brigade;
        first->SetHidden(true, 0);
        brigade->m_offshootId = brigadeNext;
        side->m_offshootId = sideNext;
        first->SetHidden(false, 0);
        EXPECT_FALSE(first->m_hidden);
        EXPECT_TRUE(first->m_superior == brigade || first->m_superior == side);
    }
}

TEST_F(UnitOrderLinksTest, ARetreatHeadsForTheBrigadesSafePlace) {
    Sight(*first, *foe, 400);
    brigade->m_safePlace = FixedVec2::FromInts(1000, 5000);
    EXPECT_TRUE(Run(*first, order::kRetreat));
    EXPECT_EQ(first->m_destination.position, FixedVec2::FromInts(1000, 5000));
    EXPECT_EQ(first->m_state, 10);
    // A unit in state 10 refuses orders, so it must be put back to state 1 before the second
    // retreat can be taken.
    first->ChangeState(1, 1);
    // 4 units are 2 yards, too near to be worth a retreat, so another destination must be chosen.
    brigade->m_safePlace = first->Location() + FixedVec2::FromInts(4, 0);
    EXPECT_TRUE(Run(*first, order::kRetreat));
    EXPECT_NE(first->m_destination.position, brigade->m_safePlace) << "within three yards";
}

TEST_F(UnitOrderLinksTest, ACommanderGettingAwayRunsInsteadOfFleeing) {
    Sight(*brigade, *foe, 100);
    const FixedVec2 from = brigade->Location();
    EXPECT_TRUE(Run(*brigade, order::kGetAway, 50));
    EXPECT_EQ(brigade->m_state, 5);
    EXPECT_EQ(brigade->m_fleeCountdown, 0);
    // The argument of 50 is in yards and the distance in map units, hence 100. The small tolerance
    // allows for rounding in the fixed-point direction.
    EXPECT_TRUE(Near(Dist(brigade->m_destination.position, from), 100, 0.5));
}

// All three orders are handled although none of them splits anything. Here the toggle flag decides
// whether the outcome is shown: without it the first failure stays silent.
TEST_F(UnitOrderLinksTest, SplitResultsAreShownOnlyWhenAsked) {
    EXPECT_TRUE(Run(*first, order::kSplit, 60));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(Run(*first, order::kSplit, 0, order::kFlagToggle));
    EXPECT_TRUE(Run(*first, order::kUnsplit, 0, order::kFlagToggle));
    EXPECT_EQ(shown, (std::vector<std::string>{"#{IDS_WARN_CANTSPLIT}",
                                               "#{IDS_WARN_CANTUNSPLIT_NOTSPLIT}"}));
}

} // namespace
} // namespace unittest
