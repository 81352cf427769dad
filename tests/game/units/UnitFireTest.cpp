// Musket fire: the target search in a figure's cone and the rolls of each
// man's shot, with every draw at its low bound (each shot goes off and hits
// unless cover stops it).
#include "game/map/BattleMap.h"
#include "game/units/UnitList.h"
#include "tests/game/units/CombatFixture.h"

namespace unittest {
namespace {

// Sets a regiment 100 units in front of another, enters it in the other's list of seen enemies,
// and checks what figure 1 of the shooter finds and hits. Every test starts from that pair and
// then bends one condition: rounds, men, cover, position, sight, forced target or state.
// FindFireTarget reports through its return value, its two out parameters and the shooter's own
// flags and melee target, so the tests look at these side effects as well.
class UnitFireTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        shooter = Regiment(1, 1, 60, 2000, 2000);
        target = Regiment(2, 1, 60, 2000, 2100);
        Sight(*shooter, *target, 100);
    }
    CUnit* shooter = nullptr;
    CUnit* target = nullptr;
};

TEST_F(UnitFireTest, ShotsStopWithTheRoundsOrTheTargetFigure) {
    struct Case {
        const char* name;
        int rounds;
        int shooterMen;
        int victimMen;
        int cover;
        int roundsUsed;
        int victimLeft;
    };
    // Rounds used come to the smallest of rounds, shooters and victims: 6 men against a figure of
    // 2 fire twice and keep 98 of 100 rounds. With cover 100 nobody falls, so all 6 men fire.
    const Case cases[] = {
        {"every man fires and hits", 100, 6, 10, 0, 6, 4},
        {"one round, one shot", 1, 6, 10, 0, 1, 9},
        {"an emptied target figure stops the loop", 100, 6, 2, 0, 2, 0},
        {"cover 100 stops every hit", 100, 6, 10, 100, 6, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheMap.brushes[0]->cover = c.cover;
        shooter->m_ammo = c.rounds;
        shooter->m_men[1].men = static_cast<int16_t>(c.shooterMen);
        // Empties the other figures so that figure 1 is the only follower left to hit; m_menNow is
        // then set to match.
        for (size_t i = 1; i < target->m_men.size(); ++i)
            target->m_men[i].men = 0;
        target->m_men[1].men = static_cast<int16_t>(c.victimMen);
        target->m_men[1].pose.position =
            shooter->m_men[1].pose.position + FixedVec2::FromInts(0, 100);
        target->m_menNow = c.victimMen;
        EXPECT_TRUE(shooter->Shoot(1));
        EXPECT_EQ(shooter->m_ammo, c.rounds - c.roundsUsed);
        EXPECT_EQ(target->m_men[1].men, c.victimLeft);
        EXPECT_EQ(shooter->m_kills, c.victimMen - c.victimLeft);
        // Kills add up over calls, so the count must go back to zero before the next case.
        shooter->m_kills = 0;
    }
}

TEST_F(UnitFireTest, TheConeTurnsWithAReversedFigure) {
    for (size_t i = 1; i < target->m_men.size(); ++i)
        target->m_men[i].pose.position = FixedVec2::FromInts(2010, 1900);
    FixedPos distanceSq;
    int figure = -1;
    const FixedPos range = FixedPos::FromInt(400);
    // The whole target line now stands behind the shooter, so the search fails and leaves
    // kManInMelee set on the figure; the later success clears it.
    EXPECT_EQ(shooter->FindFireTarget(1, distanceSq, figure, FixedPos{}, range, -1), nullptr);
    EXPECT_TRUE(shooter->m_men[1].flags & kManInMelee) << "no target this time";
    shooter->m_men[1].flags |= kManReversed;
    EXPECT_EQ(shooter->FindFireTarget(1, distanceSq, figure, FixedPos{}, range, -1), target);
    EXPECT_GE(figure, 1);
    EXPECT_EQ(distanceSq, FixedPos::FromInt(100 * 100));
    EXPECT_FALSE(shooter->m_men[1].flags & kManInMelee);
}

TEST_F(UnitFireTest, NoEnemyInSightMeansNoTarget) {
    shooter->m_enemiesSeen.Clear();
    FixedPos distanceSq;
    int figure = -1;
    EXPECT_EQ(
        shooter->FindFireTarget(1, distanceSq, figure, FixedPos{}, FixedPos::FromInt(400), -1),
        nullptr);
    EXPECT_TRUE(shooter->m_men[1].flags & kManInMelee);
    shooter->m_ammo = 50;
    // Without a target Shoot returns false and spends no rounds.
    EXPECT_FALSE(shooter->Shoot(1));
    EXPECT_EQ(shooter->m_ammo, 50);
}

TEST_F(UnitFireTest, AForcedTargetOutOfSightClearsTheMeleeTarget) {
    CUnit* other = Regiment(2, 2, 60, 3000, 2100);
    shooter->m_targetUnitId = other->m_id;
    shooter->m_meleeTarget = other;
    FixedPos distanceSq;
    int figure = -1;
    const FixedPos range = FixedPos::FromInt(400);
    // The forced unit was never sighted, and the search does not fall back on the sighted target,
    // though that one is in range.
    EXPECT_EQ(shooter->FindFireTarget(1, distanceSq, figure, FixedPos{}, range, -1), nullptr);
    EXPECT_EQ(shooter->m_meleeTarget, nullptr);
    shooter->m_targetUnitId = target->m_id;
    EXPECT_EQ(shooter->FindFireTarget(1, distanceSq, figure, FixedPos{}, range, -1), target);
    EXPECT_EQ(shooter->m_meleeTarget, target);
}

TEST_F(UnitFireTest, TheArmFilterAndMeleeKeepUnitsOutOfTheSearch) {
    FixedPos distanceSq;
    int figure = -1;
    const FixedPos range = FixedPos::FromInt(400);
    EXPECT_EQ(shooter->FindFireTarget(1, distanceSq, figure, FixedPos{}, range, kBranchArtillery),
              nullptr);
    EXPECT_EQ(shooter->FindFireTarget(1, distanceSq, figure, FixedPos{}, range, 1), target);
    target->m_state = 7;
    // State 7 hides the target even from the filter -1, which found it in other tests.
    EXPECT_EQ(shooter->FindFireTarget(1, distanceSq, figure, FixedPos{}, range, -1), nullptr);
}

} // namespace
} // namespace unittest
