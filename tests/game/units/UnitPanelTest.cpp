// The information panel of the selected unit, its chain of command, its
// label, status keys and targeting lines; and the battery, cavalry and
// wagon panels.
#include "game/app/shared/PanelVariables.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CArty.h"
#include "game/units/CCav.h"
#include "game/units/CSoldAmmo.h"
#include "tests/game/units/BattleFixture.h"
#include "tests/support/TestLanguage.h"

namespace {

using namespace unittest;

// The tests fill a unit's fields by hand, run its panel or text methods, and read the result back
// through the store that BattleFixture supplies. own carries the player's key, so its label shows
// a status, while enemy stands for the other side. The store keeps its values between calls, so a
// test that runs two panels sees what the second one left untouched.
class UnitPanelTest : public BattleFixture {
protected:
    // The battle has to be built before Unit() can hand out pointers. The player's key is copied
    // from Unit(2), which makes own a unit of the player's side.
    void SetUp() override {
        BattleFixture::SetUp();
        BuildSmallBattle();
        App.playerKey = Unit(2)->m_key;
        own = Unit(2);
        brigade = Unit(1);
        enemy = Unit(4);
    }
    std::string Text(int index) const { return store.GetTextByIndex(index); }
    // The fallback is -99 because -1 is a real panel value meaning "none"; a variable that was
    // never written therefore cannot pass a check for -1.
    int32_t Number(int index) const { return store.GetNumberByIndex(index, -99); }
    // Callers cast the result to CArty, CCav or CSoldAmmo, so unitClass must name a class that
    // builds that type.
    CUnit* AddUnit(const std::string& unitClass, const std::string& key, const std::string& id) {
        OobRow row;
        row.key = key;
        row.id = id;
        row.unitClass = unitClass;
        row.position = "4000,4000";
        return Build({row.Text()});
    }

    // There is no entry for terrain, which is why the terrain test expects the bare word Grass.
    TestLanguage language{{"IDS_MAN", "man"},         {"IDS_MEN", "men"},
                          {"IDS_YARDS", "yards"},     {"IDS_Split_Regiment", "Split"},
                          {"IDS_Resting", "Resting"}, {"IDS_SECONDS", "sec"}};
    CUnit* own = nullptr;
    CUnit* brigade = nullptr;
    CUnit* enemy = nullptr;
};

TEST_F(UnitPanelTest, MenTextSaysManForExactlyOne) {
    const std::pair<int, const char*> cases[] = {{0, "0 men"}, {1, "1 man"}, {2, "2 men"}};
    for (const auto& [men, text] : cases) {
        own->m_menNow = men;
        own->InfoPanel();
        EXPECT_EQ(Text(kVarMen), text);
    }
}

TEST_F(UnitPanelTest, UnitWithoutSuperiorShowsItsOwnSecondName) {
    own->m_superior = nullptr;
    own->m_name2 = "Second";
    own->InfoPanel();
    own->SetChainVariables();
    EXPECT_EQ(Text(kVarName2), "Second");
    EXPECT_EQ(Text(kVarName3), "");
    EXPECT_EQ(Text(kVarOfficer), "");
    // The five variables are taken to have consecutive indexes, so adding i to the first reaches
    // each one.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Number(kVarSellead1 + i), -1);
}

TEST_F(UnitPanelTest, ChainVariablesClimbTheChainOfCommand) {
    CUnit* side = Unit(0);
    // The chain is set by hand as own, brigade, side, then null. The climb fills two slots and
    // leaves the third at -1, the mark for no leader at that level.
    own->m_superior = brigade;
    brigade->m_superior = side;
    side->m_superior = nullptr;
    own->SetChainVariables();
    EXPECT_EQ(Number(kVarSellead1), brigade->m_id);
    EXPECT_EQ(Number(kVarSellead2), side->m_id);
    EXPECT_EQ(Number(kVarSellead3), -1);
}

TEST_F(UnitPanelTest, SplitRegimentAndUntranslatedTerrain) {
    own->m_primaryId = 3;
    own->InfoPanel();
    EXPECT_EQ(Text(kVarName3), "Split");
    EXPECT_EQ(Text(kVarTerrain), "Grass");
    EXPECT_EQ(Text(kVarTerrainid), "Grass");
}

TEST_F(UnitPanelTest, UnitWithoutWeaponKeepsThePreviousWeapon) {
    own->InfoPanel();
    const std::string weapon = Text(kVarWeapon);
    const int32_t range = Number(kVarWeaponmax);
    // A range of zero would make the last comparison pass even if the second panel had reset the
    // value, so the first must be positive.
    ASSERT_GT(range, 0);
    // A weapon of -1 means none. The panel then skips the weapon variables, and they still hold
    // what own's panel wrote.
    enemy->m_weapon = -1;
    enemy->InfoPanel();
    EXPECT_EQ(Text(kVarWeapon), weapon);
    EXPECT_EQ(Number(kVarWeaponmax), range);
}

TEST_F(UnitPanelTest, FormationOutsideTheClassListShowsMinusOne) {
    own->InfoPanel();
    EXPECT_GE(Number(kVarFormtype), 0);
    // Only the id differs from the valid formation, so the drop to -1 comes from looking the id up
    // in the class's list.
    FormationDef stray = *own->m_formation;
    stray.id = 9999;
    own->m_formation = &stray;
    own->InfoPanel();
    EXPECT_EQ(Number(kVarFormtype), -1);
}

TEST_F(UnitPanelTest, MyIdIsWrittenToTheSettingsOnlyWhenItChanges) {
    own->InfoPanel();
    const int32_t id = GameIniGetInt("Variables", "#myid", -5);
    // -5 is the fallback for a missing entry, so any other value shows that the first panel wrote
    // the setting.
    ASSERT_NE(id, -5);
    // 777 serves as a marker: if the second panel wrote the setting again, the unit's own id would
    // replace it.
    GameIniSetInt("Variables", "#myid", 777);
    own->InfoPanel();
    EXPECT_EQ(GameIniGetInt("Variables", "#myid", -5), 777) << "unchanged selection";
}

TEST_F(UnitPanelTest, StatusKeysInOrder) {
    struct Case {
        bool outOfPlay;
        uint8_t unitFlags;
        uint8_t state;
        const char* key;
    };
    // The rows also fix precedence. The first two differ only in the eliminated flag, so for a
    // unit out of play captured wins over routed; state 12 gives routed without the unit being out
    // of play.
    const Case cases[] = {
        {true, kUnitEliminated, 1, "IDS_Captured"}, {true, 0, 1, "IDS_UATT_ROUTED"},
        {false, 0, 12, "IDS_UATT_ROUTED"},          {false, 0, 10, "IDS_Retreating"},
        {false, kUnitDetached, 1, "IDS_Detached"},  {false, 0, 8, "IDS_Taking_Cover"},
    };
    // With the unit already at its destination and no leader bonus, the text depends only on the
    // fields each row sets.
    own->m_destination.position = own->m_men[0].pose.position;
    own->m_leaderBonus = 0;
    for (const Case& c : cases) {
        own->m_outOfPlay = c.outOfPlay;
        own->m_unitFlags = c.unitFlags;
        own->m_state = c.state;
        EXPECT_STREQ(own->StatusTextId(), c.key);
    }
    // The last row left state 8 behind, which would still report taking cover, so the unit goes
    // back to a plain state first.
    own->m_outOfPlay = false;
    own->m_unitFlags = 0;
    own->m_state = 1;
    own->m_enemiesSeen.Add(enemy->m_id, FixedPos::FromInt(10));
    EXPECT_STREQ(own->StatusTextId(), "IDS_Engaged");
    // The seen enemy has to go before the morale check, or the text could still be the one for an
    // engaged unit.
    own->m_enemiesSeen.entries.clear();
    own->m_attrLevel[kAttrMorale] = 1;
    EXPECT_STREQ(own->StatusTextId(), "IDS_UATT_BROKEN");
}

TEST_F(UnitPanelTest, LabelCarriesTheStatusForThePlayersSide) {
    own->m_state = 1;
    own->m_destination.position = own->m_men[0].pose.position;
    std::string label;
    own->FormatLabel(label);
    EXPECT_EQ(label, own->m_name + "-Resting");
    // The same string is passed again, so this also shows that FormatLabel replaces the old
    // content rather than adding to it.
    enemy->FormatLabel(label);
    EXPECT_EQ(label, enemy->m_name);
}

TEST_F(UnitPanelTest, NineEnemiesGivePrimarySixLinesAndTheRest) {
    std::vector<CUnit*> foes{enemy};
    // Eight more regiments join enemy, their keys differing in the last level from 2 to 9, for
    // nine foes in all.
    for (int i = 2; i <= 9; ++i)
        foes.push_back(
            AddUnit("LINEINF", "2,1,1,1,1," + std::to_string(i), "E" + std::to_string(i)));
    // Distances run from 200 to 360 in steps of 20, so enemy is the nearest. At two map units to
    // the yard, its 200 prints as 100 yards.
    for (size_t i = 0; i < foes.size(); ++i)
        own->m_enemiesSeen.Add(foes[i]->m_id, FixedPos::FromInt(200 + 20 * static_cast<int>(i)));
    own->m_enemiesSeen.UpdateClosest();
    // With no target chosen, the primary one has to come from the closest entry, which
    // UpdateClosest has just worked out.
    own->m_targetUnitId = -1;
    const std::string text = own->TargetingText();
    EXPECT_EQ(text.find("Primary Target: " + enemy->m_name + " 100 yards\n"), 0u) << text;
    EXPECT_NE(text.find("3 Other Target(s)"), std::string::npos) << text;
    // Eight line breaks: one for the primary target, six for the listed enemies and one for the
    // count of the rest.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
}

TEST_F(UnitPanelTest, NoTargetsNamesTheClosestVisibleUnit) {
    // Only m_targets is filled and m_enemiesSeen stays empty, so the text reports no valid target
    // but can still name the closest visible unit, 300 map units or 150 yards away.
    own->m_targets.Add(enemy->m_id, FixedPos::FromInt(300));
    own->m_targets.UpdateClosest();
    const std::string text = own->TargetingText();
    EXPECT_EQ(text, "No Valid Targets in Weapon Range\nClosest Visible Unit: " + enemy->m_name +
                        " 150 yards\n");
}

TEST_F(UnitPanelTest, NamesAreArgumentsNeverFormats) {
    // These are printf conversions. If a name were used as the format string, they would read
    // arguments that were not passed, and %n would even write through one.
    own->m_name = "%s%n%d";
    own->m_name2 = "%s";
    std::string label;
    own->FormatLabel(label);
    // rfind from position 0 can match only at the start, so this is a starts-with test; the dash
    // introduces the status.
    EXPECT_EQ(label.rfind("%s%n%d-", 0), 0u);
    enemy->m_enemiesSeen.Add(own->m_id, FixedPos::FromInt(20));
    enemy->m_enemiesSeen.UpdateClosest();
    EXPECT_NE(enemy->TargetingText().find("%s%n%d 10 yards"), std::string::npos);
}

TEST_F(UnitPanelTest, BatteryPanelAndStatusOrder) {
    auto* gun = static_cast<CArty*>(AddUnit("BATTERY", "1,1,1,1,1,3", "G"));
    ASSERT_NE(gun, nullptr);
    gun->m_ammo = 10;
    gun->InfoPanel();
    std::string range;
    EXPECT_TRUE(store.FindText("$artyminrange1", range));
    EXPECT_NE(range.find(" yds"), std::string::npos);
    // One figure of the battery is not a gun, so the gun count is the figure count less one.
    const int guns = gun->m_figureCount - 1;
    // Rounds per gun are rounded up: 10 rounds for 4 guns give (10 + 3) / 4 = 3. Without guns the
    // value is 0, which also avoids dividing by zero.
    EXPECT_EQ(Number(kVarAmmospr), guns > 0 ? (10 + guns - 1) / guns : 0);
    gun->SetLimberState(kLimbering);
    // The countdown holds the time left while the panel shows the time spent: LimberTime() less
    // (LimberTime() - 5) is 5.
    gun->m_limberCountdown = gun->LimberTime() - 5;
    gun->InfoPanel();
    EXPECT_EQ(Number(kVarLimcur), 5);
    EXPECT_STREQ(gun->StatusTextId(), "IDS_Limbering");
    gun->m_state = 10;
    EXPECT_STREQ(gun->StatusTextId(), "IDS_Retreating") << "retreat before the limber";
}

TEST_F(UnitPanelTest, CavalryCountsMenOnHorseback) {
    auto* cav = static_cast<CCav*>(AddUnit("CAVMOUNTED", "1,1,1,1,1,4", "C"));
    ASSERT_NE(cav, nullptr);
    cav->m_menNow = 40;
    // Horse holders are taken off the count: 40 - 39 leaves 1, which must also bring out the
    // singular text.
    cav->m_horseHolders = 39;
    cav->InfoPanel();
    EXPECT_EQ(Number(kVarMencur), 1);
    EXPECT_EQ(Text(kVarMen), "1 man");
    EXPECT_EQ(Number(kVarMounted), cav->m_mounted);
}

TEST_F(UnitPanelTest, WagonPanel) {
    auto* wagon = static_cast<CSoldAmmo*>(AddUnit("AMMOWAGON", "1,1,1,1,1,5", "W"));
    ASSERT_NE(wagon, nullptr);
    wagon->m_superior = brigade;
    // Cutting the brigade off from its own superior ends the chain there, so the second name is
    // the brigade's and the third is empty.
    brigade->m_superior = nullptr;
    wagon->m_ammo = 321;
    wagon->InfoPanel();
    EXPECT_EQ(Text(kVarName2), brigade->SecondName());
    EXPECT_EQ(Text(kVarName3), "");
    EXPECT_EQ(Text(kVarAmmostr), "321");
    EXPECT_EQ(Text(kVarObjtimer), "");
}

} // namespace
