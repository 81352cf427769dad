/*
 * Loads the demo content through the real loaders and checks the resulting tables against each
 * other and against known figures. Before each test, the fixture copies the demo Logistics files
 * into the test's own folder, scans that folder as content and fills the shared tables in App and
 * UnitRules. The tests then only read those tables, so a loading fault shows up either as a
 * leftover log line or as a wrong value. Teardown detaches the loading screen and frees what was
 * loaded.
 */
#include "game/app/shared/FrameServices.h"
#include "game/map/Arsenal.h"
#include "game/map/ArtyTables.h"
#include "game/map/MapRuleTables.h"
#include "game/map/SpriteTables.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/ArtyFire.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitRules.h"
#include "tests/game/units/RulesFixture.h"
#include "tests/support/DemoUnitSprites.h"
#include "tests/support/TestLanguage.h"

#include <cstring>
#include <filesystem>

namespace {

// Loading texts reach the loading screen; nothing else is drawn.
struct LoadingScreen : FrameServices {
    void DrawLoadingFrame(float, int32_t, int32_t, const std::string&) override {}
};

class DemoTablesTest : public RulesTest {
    // These texts must match the ones ErrorLines() strips; if they differ, the loading lines count
    // as errors and the empty-log checks fail.
    TestLanguage language{{"IDS_Loading_Personalities", "Loading personalities"},
                          {"IDS_Loading_Orders", "Loading orders"},
                          {"IDS_Loading_Battle_Plans", "Loading battle plans"}};
    LoadingScreen loadingScreen;

protected:
    // The log without the loading texts.
    std::string ErrorLines() const {
        // Works on a copy, so the log itself keeps its loading lines.
        std::string text = LogText();
        for (const char* shown :
             {"Loading personalities\n", "Loading orders\n", "Loading battle plans\n"}) {
            // Only the first occurrence of each text is removed; a second one would remain and be
            // reported.
            const size_t at = text.find(shown);
            if (at != std::string::npos) {
                const size_t start = text.rfind('\n', at);
                // Erases the whole line, including anything logged before the text. In "x\n12
                // Loading orders\n" the text is at 5 and the previous break at 1, so 5 + 15 - 2 =
                // 18 characters go from index 2, leaving "x\n". With no earlier break, erasing
                // starts at 0.
                text.erase(start == std::string::npos ? 0 : start + 1,
                           at + std::strlen(shown) - (start == std::string::npos ? 0 : start + 1));
            }
        }
        return text;
    }
    void SetUp() override {
        RulesTest::SetUp();
        InstallFrameServices(&loadingScreen);
        const std::filesystem::path demo = VUX_FIXTURES_DIR "/../../content/Base/Logistics";
        // Not recursive: each entry is read as a file and keeps its bare name.
        for (const auto& entry : std::filesystem::directory_iterator(demo))
            dir.Write("Game/Base/Logistics/" + entry.path().filename().string(),
                      FileText(entry.path().string()));
        ScanContentSources(false, true);
        RegisterDemoUnitSprites();
        // Unit classes hold their formations as drill ids, so the drills are loaded before the
        // unit rules.
        LoadDrills(*App.drills);
        LoadUnitAttributes(*App.unitAttributes);
        LoadStateTables(*App.stateTables);
        ReloadUnitRuleTables();
        LoadArtyTables();
        LoadArsenal();
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is cleared before the
        // fixture is destroyed.
        InstallFrameServices(nullptr);
        FreeUnitRuleTables();
        FreeGraphics();
        RulesTest::TearDown();
    }
};

TEST_F(DemoTablesTest, LoadWithoutAnErrorLine) {
    // The loading under test has already happened in SetUp().
    EXPECT_EQ(ErrorLines(), "");
}

TEST_F(DemoTablesTest, UnitClassesOfEveryArmAndTheirPlugIn) {
    UnitTypeRegistry& registry = *UnitRules.unitTypes;
    for (const auto& [name, type] : registry.types)
        EXPECT_NE(type->aiFunc, nullptr) << name;
    for (const auto& [name, unitClass] : registry.classes)
        ASSERT_NE(registry.FindClass(name, true, true), nullptr) << name;
    // Checked again because the lookups above may have logged something after loading.
    EXPECT_EQ(ErrorLines(), "");
    // Indexed directly by ArmCode(), so codes must stay within 0 to 5; slot 0 is counted but not
    // checked.
    int arms[6] = {};
    for (const auto& [name, unitClass] : registry.classes)
        ++arms[unitClass->ArmCode()];
    for (int arm = 1; arm <= 5; ++arm)
        EXPECT_GT(arms[arm], 0) << arm;
    EXPECT_EQ(registry.FindClass("CAVMOUNTED", false, false)->altClassName, "CAVDISMOUNTED");
    EXPECT_EQ(registry.FindClass("BATTERY", false, false)->altClassName, "BATTERYLIMBERED");
    EXPECT_EQ(registry.FindClass("LINEINF", false, false)->formations[1],
              App.drills->IdByName("Column"));
    EXPECT_EQ(UnitRules.personalities.entries.size(), 3u);
    EXPECT_EQ(UnitRules.personalities.entries[2]->standingOrders.size(), 4u);
    for (const auto& [name, order] : UnitRules.orders.orders) {
        EXPECT_GE(order->record->value, 0);
        EXPECT_LE(order->record->value, 1000);
        // Each phase an order lists must be the id of an existing personality.
        for (const int16_t phase : order->record->phases)
            EXPECT_NE(UnitRules.personalities.Find(phase), nullptr);
    }
    EXPECT_STREQ(UnitRules.orders.NearestByValue(900, kBranchInfantry), "ATTACK");
    EXPECT_EQ(UnitRules.battlePlans.aiValueCount, 3);
    // Follows every play down to its pairs, so an order missing from the order table is caught
    // here and printed.
    for (const VuxPlayRecord* play : UnitRules.battlePlans.aiValues)
        for (const VuxPlayEntry& entry : play->entries)
            for (const VuxPlayPair& pair : entry.pairs)
                EXPECT_NE(UnitRules.orders.Find(pair.order), nullptr) << pair.order;
    EXPECT_EQ(UnitRules.battlePlans.plans.size(), 192u);
}

TEST_F(DemoTablesTest, AttributesAndCombatConstants) {
    const UnitAttributeTable& t = *App.unitAttributes;
    ASSERT_GE(t.Count(), 10);
    EXPECT_STREQ(t.LevelName(0, 0, true), "Weather");
    EXPECT_STREQ(t.LevelName(0, 8, true), "Morale");
    EXPECT_GE(t.LevelCount(6), 10);
    EXPECT_GE(t.LevelCount(8), 10);
    EXPECT_EQ(t.LevelValue(5, 100), 1000);
    // The scale does not start at zero: level 0 gives 250 and level 100 gives 1000.
    EXPECT_EQ(t.LevelValue(5, 0), 250);
    EXPECT_GT(t.CMBaseLoss, 0);
    EXPECT_GT(t.CMRandFact, 0);
    for (const FixedPos pct :
         {t.CMPctFrontFire, t.CMPctFlankFire, t.CMPctRearFire, t.CMPctMenRemainingMod})
        EXPECT_GT(pct, FixedPos{});
}

TEST_F(DemoTablesTest, DrillsWeaponsAndMunitions) {
    for (const char* name :
         {"Line", "Column", "Brigade Line", "Battery Line", "Headquarters Staff"})
        EXPECT_GE(App.drills->IdByName(name), 0) << name;
    const FormationDef* brigade = App.drills->ById(App.drills->IdByName("Brigade Line"));
    ASSERT_NE(brigade, nullptr);
    // Compared through the name lookup, so the check does not depend on the order in which drills
    // are numbered.
    EXPECT_EQ(brigade->SlotFormation(1), App.drills->IdByName("Line"));
    EXPECT_EQ(App.arsenal->WeaponCount(), 3);
    const int gun = App.arsenal->FindWeapon("Gun12");
    ASSERT_GE(gun, 0);
    // For this gun, slot n holds munition n, so the four slots cover the four munitions counted
    // below.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(App.arsenal->WeaponMunition(gun, slot), slot);
    EXPECT_EQ(App.artyTables->MunitionCount(), 4);
    const int32_t stocks[4] = {10, 40, 20, 30};
    int slot = -1;
    EXPECT_NE(ChooseArtyMunition(stocks, Yards(600), kArmInfantry, true, slot, gun, -1, 5),
              nullptr);
    // count() reports a missing level as 0 without inserting it, so gaps between 0 and 9 show.
    for (int level = 0; level < 10; ++level)
        EXPECT_EQ(App.artyTables->fireValues.count(level), 1u) << level;
}

TEST_F(DemoTablesTest, StateTablesHoldTheRowsOfEveryArm) {
    const StateTables& s = *App.stateTables;
    EXPECT_EQ(s.fatigueRows.size(), 9u);
    EXPECT_EQ(s.stateGrid.size(), 8u);
    for (const auto& row : s.stateGrid)
        EXPECT_EQ(row.size(), 8u);
    EXPECT_EQ(s.elevation[0][17], 1200);
    // The last argument is a squared length, here 150 by 150 yards, not the length itself.
    EXPECT_EQ(s.ElevationModifier(FixedPos{}, Yards(30), FixedMul(Yards(150), Yards(150))), 11);
}

} // namespace
