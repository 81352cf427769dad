// A headquarters losing its commander: immortal commanders, the capture
// chance close by and in the wedge ahead of an enemy, the replacement taking
// over the command, multiplayer's move to safety, and brigades splitting and
// joining.
#include "game/app/shared/Highlights.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CombatServices.h"
#include "game/units/UnitClone.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitServices.h"
#include "tests/game/battle/CommandFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

// Puts a brigade headquarters through the loss of its commander and through splitting and joining.
// Tests that lose a commander or split a brigade first install a cloneUnit service that either
// copies a unit or returns null, because that decides whether a second headquarters can appear.
// They then check the roster, superiors, subordinate lists and points. EnemyAhead supplies the
// threat by filling the brigade's target list. TearDown puts back the globals that the tests
// change, such as MpSession and FixedRandomMode.
class CommanderLoss : public CommandFixture {
protected:
    void TearDown() override {
        // Tests point this at a session on their own stack, which is gone by now; left set, the
        // next test would follow a dead pointer.
        MpSession = nullptr;
        FixedRandomMode = 0;
        ResetCombatServices();
        CommandFixture::TearDown();
    }
    static void RefuseCopies() {
        CombatServices.cloneUnit = [](CUnit&) -> CUnit* { return nullptr; };
    }
    void InstallCopying() {
        CombatServices.cloneUnit = [](CUnit& source) { return CloneUnit(source, true, nullptr); };
    }
    // The enemy stands `yards` straight ahead of the brigade commander,
    // facing it, as its closest target.
    CUnit* EnemyAhead(CUnitBrig& hq, double yards) {
        CUnit* enemy = Enemy();
        const FixedVec2 at = hq.Location();
        // Two map units make a yard: 24 yards becomes 48 units, used for both the offset and the
        // target's distance.
        const FixedPos d = FixedPos::FromDouble(yards * 2);
        enemy->m_men[0].pose = {{at.x, at.y + d}, FixedVec2::FromInts(0, -1)};
        enemy->m_moraleLevel = 3;
        hq.m_targets.Clear();
        Target(hq, *enemy, d);
        return enemy;
    }
};

TEST_F(CommanderLoss, TheChanceIsCloseOrInTheWedgeAheadOfTheEnemy) {
    CUnitBrig* brigade = Brigade1();
    struct Case {
        double yards;
        bool flank;
        int32_t chance;
    };
    // Up to 20 yards the chance is flat. Beyond that the flank rows fit 25 * (40 - yards) / 20
    // with the fraction dropped: 24 yards gives 20, 20.4 gives 24.5 and so 24, and 39.9 gives
    // 0.125 and so 0.
    for (const Case& c :
         {Case{10, false, 975}, Case{20, false, 975}, Case{20.4, true, 24}, Case{24, true, 20},
          Case{30, false, 0}, Case{39.9, true, 0}, Case{40, true, 0}, Case{45, true, 0}}) {
        EnemyAhead(*brigade, c.yards);
        CUnit* enemy = nullptr;
        EXPECT_EQ(brigade->CaptureChance(c.flank, enemy), c.chance) << c.yards << " yards";
        EXPECT_EQ(enemy != nullptr, c.chance > 0) << c.yards;
    }
    CUnit* enemy = EnemyAhead(*brigade, 24);
    enemy->m_men[0].pose.facing = FixedVec2::FromInts(0, 1);
    EXPECT_EQ(brigade->CaptureChance(true, enemy), 0) << "facing away: outside its wedge";
    // Placing the enemy again undoes the about-face, so the player's key is all that differs from
    // the 24-yard row: 8 instead of 20.
    EnemyAhead(*brigade, 24);
    App.playerKey = brigade->m_key;
    EXPECT_EQ(brigade->CaptureChance(true, enemy), 8) << "the player's own: 20 - 24 / 2";
    // Kept for last because EnemyAhead resets pose, morale and targets but not m_state. Without
    // the rout, 10 yards would give 975.
    EnemyAhead(*brigade, 10)->m_state = 12;
    EXPECT_EQ(brigade->CaptureChance(false, enemy), 0) << "a routed enemy takes nobody";
}

TEST_F(CommanderLoss, TheCaptureCheckDrawsAgainstTheChance) {
    InstallCopying();
    FixedRandomMode = 1;
    CUnitBrig* brigade = Brigade1();
    EnemyAhead(*brigade, 10);
    MultiplayerSession session;
    MpSession = &session;
    EXPECT_FALSE(brigade->CheckCommanderCapture()) << "not in a multiplayer game";
    MpSession = nullptr;
    App.playerKey = brigade->m_key;
    FindOption("difficulty")->value = 0;
    EXPECT_FALSE(brigade->CheckCommanderCapture()) << "the player's own at the easiest level";
    App.playerKey = OobKey{};
    // One tick in the past makes the review due. The check books the next one 5400 ticks ahead, a
    // quarter of a 21600-tick minute.
    brigade->m_nextReviewTime = CurrentGameTime - 1;
    EXPECT_TRUE(brigade->CheckCommanderCapture());
    EXPECT_EQ(brigade->m_nextReviewTime, CurrentGameTime + 5400);
    EXPECT_TRUE(brigade->m_outOfPlay);
    // The regiments have gone to the replacement, so the old headquarters can neither split nor be
    // joined to another brigade.
    EXPECT_FALSE(brigade->SplitBrigade(1)) << "the old commander's list is no longer his";
    EXPECT_FALSE(Brigade2()->JoinBrigade(brigade->m_id));
    EXPECT_EQ(ListFault(), "");
}

TEST_F(CommanderLoss, AnImmortalCommanderIsNeverLost) {
    CUnitBrig* brigade = Brigade1();
    brigade->m_flags |= 0x200;
    // Copying works here, so the unchanged roster is owed to the 0x200 flag and not to a refused
    // copy.
    InstallCopying();
    const size_t units = TheUnitList.roster.size();
    brigade->LoseCommander(nullptr);
    EXPECT_FALSE(brigade->m_outOfPlay);
    EXPECT_EQ(TheUnitList.roster.size(), units);
    EXPECT_EQ(brigade->m_points, 0.0f);
}

TEST_F(CommanderLoss, TheReplacementTakesOverTheWholeCommand) {
    InstallCopying();
    std::vector<std::pair<int32_t, int32_t>> retargeted;
    UnitServices.retargetScript = [&retargeted](int32_t from, int32_t to, CUnit&) {
        retargeted.emplace_back(from, to);
    };
    CUnitBrig* brigade = Brigade1();
    CUnit* enemy = EnemyAhead(*brigade, 10);
    brigade->m_scriptEvent[kEvtArrived] = 12;
    const std::vector<CUnit*> regiments = brigade->m_subordinates;
    brigade->LoseCommander(nullptr);
    // A copy is appended to the roster, so the last entry is the replacement.
    auto* b = dynamic_cast<CUnitBrig*>(TheUnitList.roster.back());
    ASSERT_NE(b, brigade);
    EXPECT_TRUE(brigade->m_outOfPlay);
    EXPECT_EQ(brigade->m_offshootId, b->m_id);
    EXPECT_EQ(b->m_subordinates, regiments);
    EXPECT_EQ(b->m_supportUnits, std::vector<CUnit*>{Named("WAGON")});
    EXPECT_TRUE(brigade->m_supportUnits.empty());
    for (CUnit* unit : regiments)
        EXPECT_EQ(unit->m_superior, b);
    EXPECT_EQ(Named("WAGON")->m_superior, b);
    // The replacement does not inherit the old slot but goes to the end, behind Brigade2. The old
    // headquarters stays with the division in its routed list.
    EXPECT_EQ(Division()->m_subordinates, (std::vector<CUnit*>{Brigade2(), b}));
    EXPECT_EQ(Division()->m_routedUnits, std::vector<CUnit*>{brigade});
    EXPECT_EQ(b->m_headCount, 1350);
    EXPECT_EQ(b->m_scriptEvent[kEvtArrived], 12);
    EXPECT_EQ(retargeted, (std::vector<std::pair<int32_t, int32_t>>{{brigade->m_id, b->m_id}}));
    // The loss costs the old headquarters 10 points and earns the enemy 10. The replacement starts
    // from zero, without the targets or orders of the unit it was copied from.
    EXPECT_EQ(b->m_points, 0.0f);
    EXPECT_EQ(brigade->m_points, -10.0f);
    EXPECT_EQ(enemy->m_points, 10.0f) << "the closest target took him";
    EXPECT_TRUE(b->m_targets.entries.empty());
    EXPECT_EQ(b->m_orderPose.position, FixedVec2{});
    EXPECT_EQ(ListFault(), "");
}

TEST_F(CommanderLoss, WithoutAnEnemyAnywhereNobodyIsCredited) {
    InstallCopying();
    CUnit* enemy = Enemy();
    // Level 0 of the key is the side. With the enemy moved to the brigade's own side nobody can be
    // credited, and then the 10 points are not charged either.
    enemy->m_key.levels[0] = 1;
    CUnitBrig* brigade = Brigade2();
    brigade->LoseCommander(nullptr);
    EXPECT_EQ(brigade->m_points, 0.0f);
    EXPECT_TRUE(brigade->m_outOfPlay) << "the commander is replaced all the same";
}

TEST_F(CommanderLoss, KilledOffWithoutTargetsTheEnemyTopCommanderScores) {
    InstallCopying();
    // EnemyAhead is not called, so there is no closest target and the points go to the head of the
    // other side.
    CUnitBrig* brigade = Brigade2();
    brigade->LoseCommander(nullptr);
    EXPECT_EQ(Enemy()->m_points, 10.0f) << "the enemy regiment heads its own side";
}

TEST_F(CommanderLoss, InMultiplayerOrWithoutACopyTheCommanderOnlyMovesToSafety) {
    RefuseCopies();
    MultiplayerSession session;
    for (bool multiplayer : {true, false}) {
        MpSession = multiplayer ? &session : nullptr;
        CUnitBrig* brigade = Brigade1();
        EnemyAhead(*brigade, 10);
        // The distances rank the refuges: regiments see the enemy at 500 units, superiors at 600,
        // the wagon at 700 and B1R2 at 900. The farthest enemy marks the safest place, so B1R2
        // wins.
        for (CUnit* regiment : brigade->m_subordinates)
            Target(*regiment, *Enemy(), FixedPos::FromInt(500));
        for (CUnit* superior = brigade->m_superior; superior; superior = superior->m_superior)
            Target(*superior, *Enemy(), FixedPos::FromInt(600));
        CUnit* safest = Named("B1R2");
        // The loop above gave this regiment a target at 500 too, which would hide the 900 if left
        // in.
        safest->m_targets.Clear();
        Target(*safest, *Enemy(), FixedPos::FromInt(900));
        CUnit* wagon = Named("WAGON");
        Target(*wagon, *Enemy(), FixedPos::FromInt(700));
        const size_t units = TheUnitList.roster.size();
        brigade->LoseCommander(nullptr);
        EXPECT_FALSE(brigade->m_outOfPlay);
        EXPECT_EQ(TheUnitList.roster.size(), units);
        EXPECT_EQ(brigade->Location(), safest->FormationAnchor().position) << multiplayer;
        EXPECT_EQ(brigade->m_orderPose.position, FixedVec2{});
        // Seeing no enemy beats any distance, so the wagon now outranks B1R2 and its 900.
        wagon->m_targets.Clear();
        brigade->LoseCommander(nullptr);
        EXPECT_EQ(brigade->Location(), wagon->FormationAnchor().position)
            << "the loaded wagon sees no enemy: " << multiplayer;
    }
}

TEST_F(CommanderLoss, ASplitOfNoneOrOneMovesHalfTheRegiments) {
    InstallCopying();
    for (int asked : {0, 1}) {
        // Each round takes a brigade not yet split. Three regiments give 3 / 2 = 1 moved and 2
        // kept; two give 1 and 1. Those moved come from the front of the list.
        CUnitBrig* brigade = Brigade1();
        if (asked == 1)
            brigade = Brigade2();
        const std::vector<CUnit*> before = brigade->m_subordinates;
        ASSERT_TRUE(brigade->SplitBrigade(asked));
        auto* b = dynamic_cast<CUnitBrig*>(TheUnitList.roster.back());
        const size_t half = before.size() / 2;
        EXPECT_EQ(b->m_subordinates, std::vector<CUnit*>(before.begin(), before.begin() + half));
        EXPECT_EQ(brigade->m_subordinates.size(), before.size() - half);
        EXPECT_TRUE(b->m_supportUnits.empty());
        EXPECT_EQ(b->m_superior, Division());
        EXPECT_EQ(Division()->m_subordinates.back(), b);
        EXPECT_EQ(ListFault(), "");
    }
    const size_t units = TheUnitList.roster.size();
    EXPECT_FALSE(Brigade2()->SplitBrigade(1)) << "one regiment left: nothing to move";
    EXPECT_FALSE(Brigade1()->SplitBrigade(0x7FFFFFFF)) << "more than there are";
    EXPECT_FALSE(Division()->SplitBrigade(1)) << "only brigades split";
    App.playerKey = Brigade1()->m_key;
    EXPECT_EQ(TheUnitList.roster.size(), units);
}

TEST_F(CommanderLoss, WithoutACopyASplitIsRefused) {
    RefuseCopies();
    const std::vector<CUnit*> before = Brigade1()->m_subordinates;
    EXPECT_FALSE(Brigade1()->SplitBrigade(1));
    EXPECT_EQ(Brigade1()->m_subordinates, before);
}

TEST_F(CommanderLoss, ABrigadeJoinsTheOneBesideIt) {
    CUnitBrig* target = Brigade1();
    CUnitBrig* joining = Brigade2();
    // Unequal losses show a real sum: 5 + 30 = 35.
    joining->m_losses = 30;
    target->m_losses = 5;
    ASSERT_TRUE(target->JoinBrigade(joining->m_id));
    EXPECT_EQ(target->m_subordinates.size(), 5u);
    EXPECT_EQ(Named("B2R2")->m_superior, target);
    EXPECT_TRUE(joining->m_outOfPlay);
    EXPECT_EQ(Division()->m_subordinates, std::vector<CUnit*>{target});
    EXPECT_EQ(target->m_headCount, 2000);
    EXPECT_EQ(target->m_losses, 35);
    EXPECT_TRUE(Division()->m_hiddenUnits.empty()) << "the joined headquarters is gone for good";
    EXPECT_EQ(ListFault(), "");
}

TEST_F(CommanderLoss, JoinsAcrossBranchesSuperiorsOrLevelsAreRefused) {
    CUnitBrig* target = Brigade1();
    struct Case {
        int32_t id;
        const char* why;
    };
    for (const Case& c :
         {Case{ArtilleryCommander()->m_id, "another branch"},
          Case{Division()->m_id, "another superior"}, Case{target->m_id, "itself"},
          Case{Named("B2R1")->m_id, "a regiment"}, Case{9999, "no unit"}, Case{-1, "no unit"}}) {
        EXPECT_FALSE(target->JoinBrigade(c.id)) << c.why;
    }
    // Only the superior pointer changes; the division still lists the brigade. That alone is
    // enough to refuse a join that succeeds in the test above.
    Brigade2()->m_superior = Hq("CORPS");
    EXPECT_FALSE(target->JoinBrigade(Brigade2()->m_id)) << "another superior";
    EXPECT_EQ(target->m_subordinates.size(), 3u);
    EXPECT_FALSE(Division()->JoinBrigade(Brigade1()->m_id)) << "only into a brigade";
}

} // namespace
} // namespace unittest
