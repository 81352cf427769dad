/*
 * Checks how option rows move between the saved settings, the #opt variables and the values
 * derived from them. ApplyOptions(false) fills rows and variables from the settings or the
 * defaults, ApplyOptions(true) takes the variables back into rows and settings, and LoadOptions
 * works out OptionLimits, the map view and the yard constants. MpSession and BattleMapLoaded
 * decide which rows may move, so the tests switch them between calls. The rows have to be applied
 * before LoadOptions, which works from their values.
 */
#include "game/app/shared/Options.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSettings.clear();
        App = GameApp{};
        App.variables = &store;
        OpenGameLog(dir.path() + "/game.log");
        for (OptionRow& row : OptionsTable) {
            row.value = 0;
        }
    }
    // App.variables and MpSession point at members of the test object, so both are reset before it
    // goes away. The rows, settings and map are globals and would carry over into the next test.
    void TearDown() override {
        MpSession = nullptr;
        BattleMapLoaded = false;
        for (OptionRow& row : OptionsTable) {
            row.value = 0;
        }
        App = GameApp{};
        GameSettings.clear();
        GameLogFile.Close();
        TheMap = BattleMap{};
        OptionLimits = OptionConstants{};
        UnitsPerYard = FixedPos{};
    }
    // The settings written to a file, as the program keeps them.
    std::string SavedSettings() const {
        const std::string path = dir.path() + "/VuxKT.ini";
        EXPECT_TRUE(SaveIni(GameSettings, path));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir;
    VariableStore store;
    MultiplayerSession session;
};

TEST_F(OptionsTest, LoadFillsRowsAndVariablesFromSettingsOrDefaults) {
    GameIniSetInt("Options", "difficulty", 5);
    GameIniSetInt("MapPerf", "ObjClip", 900);
    ApplyOptions(false);
    EXPECT_EQ(OptionValue("difficulty"), 5);
    EXPECT_EQ(store.GetNumber("#optdifficulty"), 5);
    EXPECT_EQ(OptionValue("ObjClip"), 900);
    EXPECT_EQ(store.GetNumber("#optobjdrawdist"), 900);
    EXPECT_EQ(OptionValue("regstrength"), 100);
    EXPECT_EQ(store.GetNumber("#optregstrength"), 100);
    EXPECT_EQ(OptionValue("Screen Res"), 0);
}

TEST_F(OptionsTest, LobbySaveWritesSharedRowsUnderMpKeysOnly) {
    ApplyOptions(false);
    MpSession = &session;
    // In a session the row takes its value from #optMPdifficulty; the 1 in #optdifficulty is
    // ignored, and so is the 3 for ailvl.
    store.SetNumber("#optMPdifficulty", 4);
    store.SetNumber("#optdifficulty", 1);
    store.SetNumber("#optailvl", 3);
    // With the settings emptied first, what the file holds comes from the save below.
    GameSettings.clear();
    ApplyOptions(true);
    const std::string saved = SavedSettings();
    EXPECT_NE(saved.find("mpdifficulty=4"), std::string::npos) << saved;
    // The line break keeps mpdifficulty=4, which contains "difficulty=", from matching.
    EXPECT_EQ(saved.find("\ndifficulty="), std::string::npos) << saved;
    EXPECT_EQ(saved.find("ailvl"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("keepdead"), std::string::npos) << saved;
    EXPECT_EQ(OptionValue("difficulty"), 4);
    EXPECT_EQ(OptionValue("ailvl"), 0);
}

TEST_F(OptionsTest, LobbyLoadReadsMpKeysAndSkipsSessionlessRows) {
    MpSession = &session;
    GameIniSetInt("Options", "MPrealism", 0);
    GameIniSetInt("Custom", "ailvl", 2);
    ApplyOptions(false);
    EXPECT_EQ(store.GetNumber("#optMPrealism"), 0);
    EXPECT_EQ(OptionValue("realism"), 0);
    EXPECT_EQ(OptionValue("ailvl"), 0);
    EXPECT_EQ(OptionValue("keepdead"), 0);
}

TEST_F(OptionsTest, InBattleOnlyRowsFlaggedForBattleMove) {
    // Loaded before the battle, so difficulty holds its default 2 and timewarp its default 1; the
    // settings 6 and 3 given later must not replace them.
    ApplyOptions(false);
    BattleMapLoaded = true;
    GameIniSetInt("Options", "difficulty", 6);
    GameIniSetInt("MapPerf", "CamFwdSpeed", 45);
    GameIniSetInt("Options", "timewarp", 3);
    ApplyOptions(false);
    EXPECT_EQ(OptionValue("difficulty"), 2);
    EXPECT_EQ(OptionValue("CamFwdSpeed"), 45);
    EXPECT_EQ(OptionValue("timewarp"), 1) << "the battle's speed is not an option that moves";

    store.SetNumber("#optturnspeed", 20);
    store.SetNumber("#optdifficulty", 0);
    ApplyOptions(true);
    EXPECT_EQ(GameIniGetInt("Options", "difficulty", -1), 6);
    // Saving in battle refreshes the camera values at once.
    EXPECT_EQ(OptionLimits.camTurnStep, FixedPos::FromInt(2));
}

TEST_F(OptionsTest, DefaultsGoToTheVariablesTheScopeAllows) {
    for (const OptionRow& row : OptionsTable) {
        // 77 marks a variable as untouched: one that still reads 77 afterwards was skipped.
        store.SetNumber(row.variable, 77);
    }
    MpSession = &session;
    store.SetNumber("#optMPdifficulty", 77);
    OptionDefaultsToVariables();
    EXPECT_EQ(store.GetNumber("#optdifficulty"), 2);
    EXPECT_EQ(store.GetNumber("#optMPdifficulty"), 77);
    EXPECT_EQ(store.GetNumber("#optkeepdead"), 77);

    MpSession = nullptr;
    BattleMapLoaded = true;
    OptionDefaultsToVariables();
    // Without a session keepdead gets its default again, while regstrength may not move in battle
    // and keeps 77.
    EXPECT_EQ(store.GetNumber("#optkeepdead"), 0);
    EXPECT_EQ(store.GetNumber("#optregstrength"), 77);
    EXPECT_TRUE(GameSettings.find("[custom]regstrength") == GameSettings.end());
}

TEST_F(OptionsTest, DerivedValuesFollowOptionsAndScale) {
    GameIniSetInt("Options", "transtree", 30);
    GameIniSetInt("MapPerf", "visradius", 7);
    GameIniSetInt("MapPerf", "worldwrap", 0);
    GameIniSetInt("Debug", "losticks", 2);
    GameIniSetInt("Debug", "objects", 0);
    ApplyOptions(false);
    LoadOptions(FixedPos::FromInt(16), true);
    EXPECT_EQ(OptionLimits.treeTransparencySq, FixedPos::FromInt(2601));
    // The raw quotient is compared because 1.2 has no exact binary form; the next check shows that
    // it lies close to 12 / 10.
    EXPECT_EQ(OptionLimits.camTurnStep,
              FixedPos::FromRaw(FixedDiv(FixedPos::FromInt(12), FixedPos::FromInt(10)).raw));
    EXPECT_NEAR(FixedPos::ToDouble(OptionLimits.camTurnStep), 1.2, 1e-7);
    EXPECT_EQ(OptionLimits.objectClipSq, FixedPos::FromInt(1500 * 1500));
    EXPECT_EQ(OptionLimits.losTicks, 5);
    EXPECT_EQ(TheMap.showObjects, 0);
    // visradius 7 is clamped to the last preset.
    EXPECT_EQ(TheMap.terrainViewSize, 512);
    EXPECT_EQ(TheMap.viewDistance, 65000);
    EXPECT_EQ(TheMap.worldWrap, 0);
    EXPECT_EQ(OptionLimits.spriteFarSq, FixedPos::FromInt(2500 * 2500));
    // The near limit, 2375, is 95 percent of the far limit, 2500; both are stored squared.
    EXPECT_EQ(OptionLimits.spriteNearSq, FixedPos::FromInt(2375 * 2375));
}

TEST_F(OptionsTest, YardConstantsFollowTheMapScale) {
    ApplyOptions(false);
    LoadOptions(FixedPos::FromInt(16), false);
    EXPECT_EQ(OptionLimits.losTicks, 20);
    // With 16 units to the yard, 200 yards are 3200 units, and 100 yards squared are 1600 * 1600 =
    // 2560000.
    EXPECT_EQ(YardDistance(200), FixedPos::FromInt(3200));
    EXPECT_EQ(YardDistance(30), FixedPos::FromInt(480));
    EXPECT_EQ(YardDistanceSq(100), FixedPos::FromInt(2560000));
    EXPECT_EQ(YardDistanceSq(40), FixedPos::FromInt(640 * 640));
    // Distances come from a fixed set: 7 yards is not in it and gives zero, not 7 * 16 = 112.
    EXPECT_EQ(YardDistance(7), FixedPos{});

    LoadOptions(FixedPos::FromInt(2), false);
    EXPECT_EQ(YardDistance(200), FixedPos::FromInt(400));
    // In battle the scale and the yard constants stay.
    BattleMapLoaded = true;
    // The 16 passed here is ignored, so 200 yards stay at 200 * 2 = 400 units.
    LoadOptions(FixedPos::FromInt(16), false);
    EXPECT_EQ(UnitsPerYard, FixedPos::FromInt(2));
    EXPECT_EQ(YardDistance(200), FixedPos::FromInt(400));
}

} // namespace
