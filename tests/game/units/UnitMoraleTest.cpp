// Morale and losses: the morale cap and the routed unit's refusal, the pace
// of losses, the split of losses, battle events, overrun, contact capture,
// surrender, dispersal and the effects applied to a line unit.
#include "game/app/shared/GameApp.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/MoraleRules.h"
#include "tests/game/units/CombatFixture.h"

namespace unittest {
namespace {

// Checks how losses and events change a regiment's morale, men, points and flags, using a 60 man
// unit and an enemy 100 map units, or 50 yards, away. Tests set levels, targets and attacker
// records directly, call one method such as KillMan, CheckOverrun or Surrender, and read the
// result from both regiments, since points the unit loses may be credited to the enemy. Enemies
// are recorded by id with a distance in map units. Kill pacing keeps values outside the fixture,
// so TearDown has it forget them.
class UnitMoraleTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        unit = Regiment(1, 1, 60, 2000, 2000);
        enemy = Regiment(2, 1, 60, 2000, 2100);
    }
    void TearDown() override {
        ForgetKillPacing();
        CombatFixture::TearDown();
    }
    // Only the unit's Morale level gives modifier `column`, `value`.
    void SetColumn(int column, int value) {
        // Clear the column in every attribute first, so that no other attribute or level adds to
        // the one value set below.
        for (UnitAttribute& attribute : App.unitAttributes->attributes) {
            attribute.usesColumn[static_cast<size_t>(column)] = false;
            for (AttributeLevel& level : attribute.levels)
                level.modifiers[static_cast<size_t>(column)] = 0;
        }
        UnitAttribute& morale = App.unitAttributes->attributes[kAttrMorale];
        morale.usesColumn[static_cast<size_t>(column)] = true;
        // The value goes to the level the unit holds at this moment. If its morale level changes
        // later, the modifier no longer applies and SetColumn must be called again.
        morale.levels[static_cast<size_t>(unit->AttributeLevel(kAttrMorale))]
            .modifiers[static_cast<size_t>(column)] = static_cast<int16_t>(value);
    }
    // The value read at LevelCount is the ceiling: a unit with its full share of men is capped at
    // exactly this morale.
    int Top() const {
        return App.unitAttributes->LevelValue(kAttrMorale,
                                              App.unitAttributes->LevelCount(kAttrMorale));
    }
    // The enemy's footprint covers the unit.
    void Cover(CUnit& over) {
        const FixedVec2 at = unit->Location();
        // The corners run round a square of 100 units centred on the unit, so neighbours in the
        // list are the ends of one side.
        over.m_extremes = {at + FixedVec2::FromInts(-50, -50), at + FixedVec2::FromInts(50, -50),
                           at + FixedVec2::FromInts(50, 50), at + FixedVec2::FromInts(-50, 50)};
    }

    CUnit* unit = nullptr;
    CUnit* enemy = nullptr;
};

TEST_F(UnitMoraleTest, ARoutedUnitRefusesAGainButTakesALoss) {
    const int before = unit->AttributeValue(kAttrMorale);
    // Level 0 is routed. The gain of 50 is dropped whole, while the loss of 50 is taken in full.
    unit->m_moraleLevel = 0;
    unit->ChangeMorale(1, 50);
    EXPECT_EQ(unit->AttributeValue(kAttrMorale), before);
    unit->ChangeMorale(1, -50);
    EXPECT_EQ(unit->AttributeValue(kAttrMorale), before - 50);
}

TEST_F(UnitMoraleTest, MoraleIsCappedByTheShareOfMenLeft) {
    // 30 of 60 men left give a share of one half, so a huge gain stops at half the ceiling,
    // rounded up when the ceiling is odd.
    unit->m_menNow = unit->m_menStart / 2;
    unit->ChangeMorale(1, 10000);
    EXPECT_EQ(unit->AttributeValue(kAttrMorale), (Top() + 1) / 2);
    // A start strength of 0 would make the share a division by zero; it counts as 1 and the full
    // ceiling applies.
    unit->m_menStart = 0;
    unit->ChangeMorale(1, 10000);
    EXPECT_EQ(unit->AttributeValue(kAttrMorale), Top()) << "no men at start: share 1";
}

TEST_F(UnitMoraleTest, QuickLossesCostMoreMoraleExceptInMelee) {
    GetDefine("CMMaxNextKillTime", "BattleDef");
    IniSetInt(RuleDefines, "BattleDef", "CMMaxNextKillTime", 10);
    IniSetInt(RuleDefines, "BattleDef", "CMMaxKillTimePenalty", 100);
    // Forget after both defines are written, so the pacing works with 10 seconds and 100 points
    // and not with values kept from before.
    ForgetKillPacing();
    // 360 ticks make a second, so 180 ticks are half a second. Of the 10 second window 9.5 are
    // left, which costs 100 * 9.5 / 10 = 95. At 3600 ticks the window is over, and a gap of 0
    // costs nothing either.
    EXPECT_EQ(KillPacingLoss(180, 1), 95) << "half a second apart";
    EXPECT_EQ(KillPacingLoss(3600, 1), 0);
    EXPECT_EQ(KillPacingLoss(0, 1), 0);
    EXPECT_EQ(KillPacingLoss(180, 7), 0) << "none in melee";
    // 64800 ticks are 180 seconds before time zero, far outside the 10 second window, so a first
    // loss at or after time zero does not count as a quick one.
    EXPECT_EQ(unit->m_lastShockTime, -64800) << "the first loss measures from here";
    EXPECT_TRUE(unit->KillMan(1, enemy->m_id, FixedPos{}));
    EXPECT_EQ(unit->m_lastShockTime, CurrentGameTime);
}

TEST_F(UnitMoraleTest, OneManHit) {
    const int men = unit->m_men[1].men;
    unit->m_ammo = 60 * 100;
    EXPECT_TRUE(unit->KillMan(1, enemy->m_id, FixedPos{}));
    EXPECT_EQ(unit->m_menNow, 59);
    EXPECT_EQ(unit->m_men[1].men, men - 1);
    EXPECT_EQ(unit->m_losses, 1);
    EXPECT_EQ(unit->m_attackers[enemy->m_id].kills, 1);
    EXPECT_TRUE(unit->m_hitFlag);
    EXPECT_TRUE(unit->m_unitFlags & kUnitShaken) << "no enemy in sight";
    EXPECT_FLOAT_EQ(unit->m_points, -1.0f);
    EXPECT_FLOAT_EQ(enemy->m_points, 1.0f);
    // The second hit lands on the same figure, which is now one man short, so its casualty is
    // reported as partial where the first was full.
    EXPECT_TRUE(unit->KillMan(1, enemy->m_id, FixedPos{}));
    ASSERT_EQ(casualties.size(), 2u);
    EXPECT_EQ(casualties[0].kind, kCasualtyFull) << "a full figure";
    EXPECT_EQ(casualties[1].kind, kCasualtyPartial);
    // An empty figure has no man to lose, and KillMan reports that by returning false.
    unit->m_men[2].men = 0;
    EXPECT_FALSE(unit->KillMan(2, enemy->m_id, FixedPos{}));
}

// One in a hundred deserts, rounded down, so 49 losses give none. With column 0 a seventh of the
// rest is killed: 99 / 7 gives 14 and 49 / 7 gives 7. The wounded are what remains, 100 - 1 - 14 =
// 85, so the three always add up to the losses. The sign of the column does not matter, as 5 and
// -5 both lower the killed to 10.
TEST_F(UnitMoraleTest, LossesSplitIntoDesertedKilledAndWounded) {
    struct Case {
        int losses;
        int column;
        int deserted;
        int killed;
        int wounded;
    };
    for (const Case& c : {Case{100, 0, 1, 14, 85}, Case{100, 5, 1, 10, 89},
                          Case{100, -5, 1, 10, 89}, Case{49, 0, 0, 7, 42}, Case{0, 0, 0, 0, 0}}) {
        SetColumn(20, c.column);
        unit->m_losses = c.losses;
        // Start from -1, which no row expects, so that a result left unwritten cannot pass for a
        // 0.
        int32_t deserted = -1;
        int32_t killed = -1;
        int32_t wounded = -1;
        unit->SplitLosses(deserted, killed, wounded);
        EXPECT_EQ(deserted, c.deserted) << c.losses << " " << c.column;
        EXPECT_EQ(killed, c.killed) << c.losses << " " << c.column;
        EXPECT_EQ(wounded, c.wounded) << c.losses << " " << c.column;
    }
}

TEST_F(UnitMoraleTest, AttackersGainNothingFromAUnitThatLostNoMen) {
    // The record credits the enemy with 5 kills although the unit still has its 60 men, so there
    // are no losses to share the points by. The unit still pays its 25 points and the enemy gets
    // none.
    unit->m_attackers[enemy->m_id] = AttackerRecord{CurrentGameTime, 5};
    unit->ApplyEventEffect(-1, 3);
    EXPECT_FLOAT_EQ(unit->m_points, -25.0f);
    EXPECT_FLOAT_EQ(enemy->m_points, 0.0f);
    unit->m_menNow -= 10;
    const int morale = enemy->AttributeValue(kAttrMorale);
    unit->ApplyEventEffect(-1, 3);
    // With 10 men lost, the enemy's 5 kills earn it half of the 25 points, which is 12.5.
    EXPECT_FLOAT_EQ(enemy->m_points, 5.0f * 25.0f / 10.0f);
    EXPECT_NE(enemy->AttributeValue(kAttrMorale), morale);
}

TEST_F(UnitMoraleTest, OverrunSurrenderByTheTable) {
    EXPECT_EQ(SurrenderChance(0, 0), 100);
    EXPECT_EQ(SurrenderChance(8, 5), 0);
    EXPECT_EQ(SurrenderChance(12, 15), 0) << "levels past the table are held to 9";
    EXPECT_EQ(SurrenderChance(-1, -1), 100);
    // Two enemies cover the unit, so there could be two rolls. The draw count shows that the first
    // failure ends the check before the second enemy is tried.
    CUnit* second = Regiment(2, 2, 60, 2000, 2100);
    Cover(*enemy);
    Cover(*second);
    unit->m_state = 9;
    for (CUnit* over : {enemy, second})
        unit->m_targets.Add(over->m_id, FixedPos::FromInt(150));
    unit->m_attrLevel[kAttrMorale] = 9;
    unit->m_attrLevel[kAttrExperience] = 6;
    FixedRandomMode = 0;
    const uint32_t draws = RandDrawCount;
    EXPECT_FALSE(unit->CheckOverrun());
    EXPECT_EQ(RandDrawCount - draws, 1u) << "a failed roll ends the check";
    // Levels 0 and 0 give a chance of 100, so the refusal that follows can come only from the
    // leader bonus.
    unit->m_attrLevel[kAttrMorale] = 0;
    unit->m_attrLevel[kAttrExperience] = 0;
    unit->m_leaderBonus = 1;
    EXPECT_FALSE(unit->CheckOverrun()) << "a leader near shields it";
    unit->m_leaderBonus = 0;
    EXPECT_TRUE(unit->CheckOverrun()) << "no roll exceeds 100";
    EXPECT_TRUE(unit->m_unitFlags & kUnitEliminated);
    EXPECT_FLOAT_EQ(enemy->m_points, 35.0f);
}

TEST_F(UnitMoraleTest, ARoutedUnitIsTakenByContactUnderFortyYards) {
    unit->m_state = 12;
    // Distances are in map units, two to a yard: 80 is exactly 40 yards and does not capture, 79
    // does.
    unit->m_targets.Add(enemy->m_id, FixedPos::FromInt(80));
    EXPECT_FALSE(unit->CheckCapture()) << "40 yards is not nearer";
    unit->m_targets.Add(enemy->m_id, FixedPos::FromInt(79));
    EXPECT_TRUE(unit->CheckCapture());
    EXPECT_TRUE(unit->m_unitFlags & kUnitEliminated);
    EXPECT_EQ(unit->m_state, 1);
}

TEST_F(UnitMoraleTest, SurrenderSharesPointsWithEnemiesNear) {
    unit->m_targets.Add(enemy->m_id, FixedPos::FromInt(300));
    unit->Surrender(nullptr);
    EXPECT_FLOAT_EQ(unit->m_points, -35.0f);
    EXPECT_FLOAT_EQ(enemy->m_points, 0.0f) << "150 yards is not near";
    // The first regiment has already surrendered, so a fresh one is used. Its enemy is 100 units,
    // or 50 yards, away and, as the only one near, gets all 35 points.
    CUnit* other = Regiment(1, 2, 60, 3000, 2000);
    other->m_targets.Add(enemy->m_id, FixedPos::FromInt(100));
    other->Surrender(nullptr);
    EXPECT_FLOAT_EQ(enemy->m_points, 35.0f);
}

TEST_F(UnitMoraleTest, ASurrenderedUnitDispersesUntilOutOfPlay) {
    unit->Surrender(enemy);
    // Inside this test the counter hides the fixture's step list of the same name. The bound of
    // 100 below keeps a unit that does not leave play from hanging the test.
    int steps = 0;
    while (!unit->m_outOfPlay && steps < 100) {
        unit->DisperseStep(1080);
        ++steps;
    }
    EXPECT_TRUE(unit->m_outOfPlay);
    // One call removes one figure, the lead included: 60 men at 6 to a figure take 11 calls.
    EXPECT_EQ(steps, unit->m_figureCount);
}

TEST_F(UnitMoraleTest, EffectsOnALineUnit) {
    unit->m_menNow = 10;
    unit->m_ammo = 0;
    // Adding 5000 rounds to 10 men stops at 600, which is 60 for a man.
    unit->ApplyEffect(0, 28, 5000);
    EXPECT_EQ(unit->m_ammo, 600);
    const int fatigue = unit->AttributeValue(kAttrFatigue);
    unit->ApplyEffect(0, 7, -10);
    // Fatigue stops at 0, so the expected value is held there in case the unit starts with less
    // than 10.
    EXPECT_EQ(unit->AttributeValue(kAttrFatigue), std::max(fatigue - 10, 0));
}

} // namespace
} // namespace unittest
