// The small questions asked of a unit: engagement, command rights, seen
// flags, names, targets and reach, and the box helpers.
#include "game/app/shared/MpSession.h"
#include "game/map/Arsenal.h"
#include "game/units/CArty.h"
#include "game/units/FixedRect.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitTypes.h"
#include "tests/game/units/BattleFixture.h"
#include "tests/support/TestLanguage.h"

namespace {

using namespace unittest;

// Adds an enemy battery to the small battle. It becomes Unit(5), and the cast to CArty relies on
// both that position and its BATTERY class.
class UnitQueriesTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        BuildSmallBattle();
        OobRow battery;
        battery.key = "2,1,1,1,1,2";
        battery.id = "G";
        battery.unitClass = "BATTERY";
        battery.flag = "FLAG_SIDE2";
        battery.position = "3000,3000";
        Build({battery.Text()});
        own = Unit(2);
        enemy = Unit(4);
        gun = static_cast<CArty*>(Unit(5));
    }
    static void SetMorale(CUnit* unit, int level) {
        unit->m_attrLevel[kAttrMorale] = static_cast<int16_t>(level);
    }

    CUnit* own = nullptr;
    CUnit* enemy = nullptr;
    CArty* gun = nullptr;
};

TEST_F(UnitQueriesTest, EngagementByMoraleStateAndPresence) {
    // A null argument asks about the closest enemy seen, so the answer is no until the list has an
    // entry and UpdateClosest has run.
    EXPECT_FALSE(own->CanEngageUnit(nullptr, 0)) << "no enemy in sight";
    own->m_enemiesSeen.Add(enemy->m_id, FixedPos::FromInt(100));
    own->m_enemiesSeen.UpdateClosest();
    EXPECT_TRUE(own->CanEngageUnit(nullptr, 0));
    SetMorale(enemy, 1);
    EXPECT_FALSE(own->CanEngageUnit(enemy, 0)) << "a broken enemy";
    // Level 1 is broken and level 2 is not, so these two calls mark the boundary.
    SetMorale(enemy, 2);
    EXPECT_TRUE(own->CanEngageUnit(enemy, 0));
    enemy->m_state = 12;
    EXPECT_FALSE(own->CanEngageUnit(enemy, 0)) << "routed";
    // Each condition is undone before the next one is set, so every refusal has a single cause.
    enemy->m_state = 1;
    enemy->m_hidden = true;
    EXPECT_FALSE(own->CanEngageUnit(enemy, 0));
    enemy->m_hidden = false;
    own->m_menNow = 0;
    EXPECT_FALSE(own->CanEngageUnit(enemy, 0)) << "without men";
}

TEST_F(UnitQueriesTest, RetreatingUnitsAndLimberingBatteries) {
    enemy->m_state = 10;
    EXPECT_FALSE(own->CanEngageUnit(enemy, 0));
    gun->m_state = 10;
    // A retreating battery is refused in limber states 0 and 2 but may still be engaged in 1 and
    // 3.
    for (const auto& [limber, engaged] :
         {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}, std::pair{3, true}}) {
        gun->m_limberState = limber;
        EXPECT_EQ(own->CanEngageUnit(gun, 0), engaged) << limber;
    }
    // The flag is read from the type of the unit that attacks. The enemy is still in state 10, so
    // only the flag turns the earlier refusal round. It comes last because the type may be shared
    // with other units.
    own->m_classType->type->params[7] = 1;
    EXPECT_TRUE(own->CanEngageUnit(enemy, 0)) << "the type flag pursues retreating units";
}

TEST_F(UnitQueriesTest, FortsAndHoldInMeleeFormations) {
    // Cell 2,2 is the one the enemy stands in. Setting it back to 0 must restore the yes, which
    // shows that the cell was the cause.
    SetBrush(2, 2, 1);
    EXPECT_FALSE(own->CanEngageUnit(enemy, 0)) << "enemy inside a fort's cell";
    SetBrush(2, 2, 0);
    EXPECT_TRUE(own->CanEngageUnit(enemy, 0));
    FortLine line;
    line.fortId = 1;
    // A garrison is listed by unit id. Being in it rules out a fight both ways, as attacker and as
    // target.
    line.garrison[0] = own->m_id;
    FortLines.push_back(line);
    EXPECT_FALSE(own->CanEngageUnit(enemy, 0)) << "this unit mans a fort";
    EXPECT_FALSE(enemy->CanEngageUnit(own, 0)) << "the enemy mans a fort";
    // FortLines is global and would also refuse the formation checks below, hiding what they test.
    FortLines.clear();
    FormationDef holding = *own->m_formation;
    holding.holdInMelee = true;
    own->m_formation = &holding;
    EXPECT_FALSE(own->CanEngageUnit(enemy, 0));
    // The second argument set to 1 skips the formation's hold rule.
    EXPECT_TRUE(own->CanEngageUnit(enemy, 1)) << "formation ignored";
    // holding is a local variable, so the unit must not keep its address once the test returns.
    own->m_formation = nullptr;
}

TEST_F(UnitQueriesTest, CommandRightsFollowTheKey) {
    // The zeros leave brigade and regiment open: the player holds division 1,1,1,1 and may command
    // whatever lies below it, but nothing above.
    std::string key = "1,1,1,1,0,0";
    OobKey::Parse(key, App.playerKey);
    EXPECT_TRUE(own->PlayerCanCommand()) << "a regiment of the player's division";
    EXPECT_TRUE(Unit(1)->PlayerCanCommand()) << "its brigade";
    EXPECT_FALSE(Unit(0)->PlayerCanCommand()) << "the side above it";
    // levels[3] is the fourth number of the key, the division, so this moves the regiment out of
    // the player's branch.
    own->m_key.levels[3] = 2;
    EXPECT_FALSE(own->PlayerCanCommand()) << "a sister division's regiment";
    own->m_key.levels[3] = 1;
    own->m_flags |= kWorkLocked;
    EXPECT_FALSE(own->PlayerCanCommand()) << "locked";
    own->m_flags &= ~kWorkLocked;
    own->m_takeCommand = true;
    EXPECT_TRUE(own->PlayerCommandsNow());
    static MultiplayerSession session;
    MpSession = &session;
    UnitServices.isLocalCommand = [](const OobKey&) { return false; };
    EXPECT_FALSE(own->PlayerCanCommand()) << "another player commands it";
    // MpSession is global; left set, it would make later tests run as if in a multiplayer game.
    MpSession = nullptr;
}

TEST_F(UnitQueriesTest, SeenFlagsKeepWhereTheUnitWasLastSeen) {
    CUnit::SetSeen(*enemy, true);
    EXPECT_TRUE(enemy->m_seen);
    EXPECT_TRUE(enemy->m_seenByPlayer);
    // While the unit is in view its last seen place is -1,-1, meaning none. The real position is
    // stored only when it drops out of sight.
    EXPECT_EQ(enemy->m_lastSeenPos, FixedVec2::FromInts(-1, -1));
    CUnit::SetSeen(*enemy, false);
    EXPECT_FALSE(enemy->m_seen);
    EXPECT_EQ(enemy->m_lastSeenPos, enemy->Location());
    enemy->m_unitFlags |= kUnitPlaceholder;
    CUnit::SetSeen(*enemy, true);
    EXPECT_FALSE(enemy->m_seenByPlayer) << "a placeholder is never seen";
}

TEST_F(UnitQueriesTest, LastNameOrTheDisplayName) {
    // Only own has an entry for a last name, so Unit(3) falls back to its display name.
    TestLanguage language{{"R1_Last", "Ashford"}};
    EXPECT_EQ(own->LastName(), "Ashford");
    EXPECT_EQ(Unit(3)->LastName(), Unit(3)->m_name);
}

TEST_F(UnitQueriesTest, TargetsAttackersAndReach) {
    FixedPos range;
    EXPECT_EQ(own->CurrentTarget(range), nullptr);
    // Without a target the range becomes kFarDistance rather than zero, so a caller comparing
    // distances finds nothing near.
    EXPECT_EQ(range, kFarDistance);
    // The farther unit is added first, so the answer cannot come from the order of adding.
    own->m_targets.Add(gun->m_id, FixedPos::FromInt(900));
    own->m_targets.Add(enemy->m_id, FixedPos::FromInt(400));
    own->m_targets.UpdateClosest();
    EXPECT_EQ(own->CurrentTarget(range), enemy);
    EXPECT_EQ(range, FixedPos::FromInt(400));
    NearUnitList seen;
    own->CollectTargets(seen);
    EXPECT_EQ(seen.entries.size(), 2u);
    EXPECT_EQ(seen.closestId, enemy->m_id);
    own->m_enemiesSeen.Add(enemy->m_id, FixedPos::FromInt(400));
    // Being seen is not enough. The enemy is returned only once it is in state 7 with this unit as
    // its melee target, and it then also makes IsHoldingObjective true.
    EXPECT_EQ(own->FindSubordinateInState(), nullptr);
    enemy->m_meleeTarget = own;
    enemy->m_state = 7;
    EXPECT_EQ(own->FindSubordinateInState(), enemy);
    EXPECT_TRUE(own->IsHoldingObjective(0)) << "engaged";
    EXPECT_EQ(own->FireRange(range), App.arsenal->WeaponRange(own->m_weapon, 4));
    EXPECT_GT(range, FixedPos{});
    // Without a weapon both the range and its square are zero.
    own->m_weapon = -1;
    EXPECT_EQ(own->FireRange(range), FixedPos{});
    EXPECT_EQ(own->FireRangeSq(range), FixedPos{});
}

TEST_F(UnitQueriesTest, MarchingNeedsFatigueLeftForInfantry) {
    // Fatigue at 0 stops the infantry regiment, while the battery and the brigade may still march;
    // a level of 1 is already enough for the regiment.
    own->m_attrLevel[kAttrFatigue] = 0;
    EXPECT_FALSE(own->CanMarch());
    EXPECT_TRUE(gun->CanMarch());
    EXPECT_TRUE(Unit(1)->CanMarch());
    own->m_attrLevel[kAttrFatigue] = 1;
    EXPECT_TRUE(own->CanMarch());
    EXPECT_TRUE(own->IsAvailable());
    // The eliminated flag ends availability but does not take the unit out of play, so the two
    // questions cannot stand in for each other.
    own->m_unitFlags |= kUnitEliminated;
    EXPECT_FALSE(own->IsAvailable());
    EXPECT_TRUE(own->IsInPlay()) << "a surrendered unit is still in play";
}

TEST(FixedRect, CentreNormaliseAndCompare) {
    // Neither corner is the lower one on both axes, so normalising must sort x and y separately: 4
    // comes from the second point and 2 from the first. The centre, (10 + 4) / 2 and (2 + 8) / 2,
    // needs no sorting beforehand.
    FixedVec2 box[2] = {FixedVec2::FromInts(10, 2), FixedVec2::FromInts(4, 8)};
    EXPECT_EQ(FixedRectCenter(box), FixedVec2::FromInts(7, 5));
    FixedRectNormalize(box);
    EXPECT_EQ(box[0], FixedVec2::FromInts(4, 2));
    EXPECT_EQ(box[1], FixedVec2::FromInts(10, 8));
    EXPECT_TRUE(FixedEqualsDouble(0.5, FixedPos::FromRaw(FixedPos::One / 2)));
    // The comparison has no tolerance: a single raw step above one half already counts as
    // different.
    EXPECT_FALSE(FixedEqualsDouble(0.5, FixedPos::FromRaw(FixedPos::One / 2 + 1)));
}

} // namespace
