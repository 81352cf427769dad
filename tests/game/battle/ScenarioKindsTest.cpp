// The scenario start over the demo content: the recording header it writes,
// the rule tables it rebuilds, a saved sandbox battle, a replay, and a start
// over a battle that is still loaded.
#include "engine/core/CBench.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/map/MapDecor.h"
#include "game/map/UnitAttributeTable.h"
#include "game/scenario/Replay.h"
#include "game/scenario/SandboxScenario.h"
#include "game/scenario/save/SavedGame.h"
#include "game/units/AiModules.h"
#include "game/units/UnitRules.h"
#include "platform/win32/Path.h"
#include "tests/game/battle/DemoSandboxMenu.h"
#include "tests/game/battle/HeadlessGameFixture.h"
#include "tests/support/TestLanguage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using logcount::FileText;

class ScenarioKindsTest : public HeadlessGame {
protected:
    void TearDown() override {
        MpSession = nullptr;
        HeadlessGame::TearDown();
    }
    static bool Start(const std::string& scenario, int32_t kind = 0) {
        return HeadlessSession::Start(scenario, kind, 1);
    }
    static std::string Recording() { return FileText(plat::ResolvePath(ActiveReplayPath)); }
    static std::string Golden(const char* name) {
        return FileText(std::string(VUX_FIXTURES_DIR) + "/replay/" + name);
    }
};

TEST_F(ScenarioKindsTest, TheRecordingHeaderOfASinglePlayStart) {
    GameIniSetInt("Options", "difficulty", 5);
    ASSERT_TRUE(Start("Demo"));
    EXPECT_EQ(Recording(), Golden("header_single.txt"));
}

// Each player's name stays one quoted field of one line.
TEST_F(ScenarioKindsTest, TheRecordingHeaderOfTwoPlayers) {
    MultiplayerSession players;
    players.players = {{"Anna", 100, OobKey{{1, 1, 0, 0, 0, 0}, 0}},
                       {"Bo \"the\nBold\"\r\nII", 100, OobKey{{2, 1, 0, 0, 0, 0}, 0}}};
    MpSession = &players;
    ASSERT_TRUE(Start("Demo"));
    EXPECT_EQ(Recording(), Golden("header_two_players.txt"));
}

// The unit types load the AI plug-ins, whose initialisation hands over the
// personalities, orders and plans: those follow the types, and a queued
// command, which may name any table, goes with the old tables.
TEST_F(ScenarioKindsTest, TheRuleTablesRebuildInThePlugInsOrder) {
    ASSERT_TRUE(Start("Demo"));
    const size_t personalities = UnitRules.personalities.entries.size();
    const size_t plans = UnitRules.battlePlans.plans.size();
    ASSERT_GT(personalities, 0u);
    ASSERT_GT(plans, 0u);
    const GameCommand command{};
    App.commandQueue.QueueCommands(1, &command);

    App.ReloadRuleTables(true);
    EXPECT_TRUE(App.commandQueue.Records().empty());
    ASSERT_NE(UnitRules.unitTypes, nullptr);
    EXPECT_NE(CurrentAiData.personalities, nullptr);
    EXPECT_EQ(UnitRules.personalities.entries.size(), personalities) << "built once, after";
    EXPECT_EQ(UnitRules.battlePlans.plans.size(), plans);
    EXPECT_NE(UnitRules.orders.Find("attack"), nullptr);
    EXPECT_NE(App.mapLocations, nullptr);
    EXPECT_GT(App.unitAttributes->Count(), 0);

    App.ReloadRuleTables(false);
    EXPECT_EQ(UnitRules.unitTypes, nullptr);
    EXPECT_EQ(CurrentAiData.personalities, nullptr) << "the plug-ins' data goes with them";
    EXPECT_TRUE(UnitRules.personalities.entries.empty());
    EXPECT_TRUE(UnitRules.battlePlans.plans.empty());
    EXPECT_EQ(UnitRules.orders.Find("attack"), nullptr);
    EXPECT_EQ(App.mapLocations, nullptr);
    EXPECT_EQ(App.unitAttributes->Count(), 0);
}

// A saved sandbox battle brings its briefing back from the templates and
// then runs as a sandbox battle.
TEST_F(ScenarioKindsTest, ASavedSandboxBattleCopiesTheTemplatesAndContinuesAsKindTwo) {
    TestLanguage language{{"IDS_SAND_ATTACK", "Attack"}, {"IDS_SCEN_INTRO", "Briefing"}};
    SetDemoSandboxMenu(*App.variables,
                       {{"#rantype", "1"}, {"$ranofficerID", "NORTH_BDE1"}, {"#ransize", "2"}});
    ASSERT_TRUE(GenerateSandboxScenario(App));
    ASSERT_TRUE(Start("SandBox", 2));
    ASSERT_TRUE(SerializeSavedGame(App, "sandbox", true));
    App.UnloadLevel(true);
    const std::string briefing = plat::ResolvePath(UserDataFolder + "Scenarios/SandBox/Briefing");
    ASSERT_TRUE(std::filesystem::remove(briefing));

    ASSERT_TRUE(SerializeSavedGame(App, "sandbox", false));
    EXPECT_TRUE(App.levelReady);
    EXPECT_EQ(App.scenarioKind, 2);
    EXPECT_EQ(FileText(briefing),
              FileText(std::string(VUX_CONTENT_DIR) + "/Base/Scenarios/SandBox/Attack"));
}

// Where each unit stands, by its key.
std::map<std::string, FixedVec2> UnitsByKey() {
    std::map<std::string, FixedVec2> units;
    for (const CUnit* unit : TheUnitList.roster) {
        std::string key;
        OobKey::PrependTo(key, unit->m_key);
        units[key] = unit->Location();
    }
    return units;
}

// A recorded battle, kept and played back, starts with the units it recorded,
// each where it stood at the first recording point.
TEST_F(ScenarioKindsTest, AKeptRecordingPlaysBackWithItsUnits) {
    ASSERT_TRUE(Start("Demo"));
    HeadlessSession::Run(kRecordingInterval);
    const std::map<std::string, FixedVec2> recorded = UnitsByKey();
    HeadlessSession::Run(kRecordingInterval);
    ASSERT_TRUE(SaveReplay());
    App.UnloadLevel(true);
    std::string kept;
    for (const auto& entry :
         std::filesystem::directory_iterator(UserDataFolder + "Saved Games/Replay"))
        if (entry.path().extension() == ".rep")
            kept = entry.path().filename().string();
    ASSERT_TRUE(kept.starts_with("Demo-")) << kept;

    ASSERT_TRUE(PlayReplay(App, kept));
    EXPECT_TRUE(App.levelReady);
    EXPECT_TRUE(App.replayMode);
    EXPECT_EQ(App.scenarioKind, kStartReplay);
    EXPECT_EQ(CurrentScenarioName, "Demo");
    // The start, then the two recording points.
    ASSERT_EQ(TheUnitList.snapshots.size(), 3u);
    EXPECT_EQ(TheUnitList.snapshots[0]->gameTime, ScenarioStartTime);
    EXPECT_EQ(TheUnitList.snapshots[2]->gameTime, ScenarioStartTime + 2 * kRecordingInterval);
    const std::map<std::string, FixedVec2> played = UnitsByKey();
    ASSERT_EQ(played.size(), recorded.size());
    for (const auto& [key, at] : recorded) {
        ASSERT_TRUE(played.contains(key)) << key;
        const FixedVec2 there = played.at(key);
        EXPECT_NEAR(FixedPos::ToDouble(there.x), FixedPos::ToDouble(at.x), 1.0) << key;
        EXPECT_NEAR(FixedPos::ToDouble(there.y), FixedPos::ToDouble(at.y), 1.0) << key;
    }
    // The playback sees every army; the next battle does not.
    EXPECT_EQ(DebugAlphaOmega, 1);
    App.UnloadLevel(true);
    ASSERT_TRUE(Start("Demo"));
    EXPECT_EQ(DebugAlphaOmega, 0);
    EXPECT_EQ(OptionLimits.noAi, 0);
}

size_t DecorationCount() {
    size_t count = 0;
    for (const CoarseCell& cell : TheMap.coarseCells)
        count += cell.items.size();
    return count;
}

// The first battle's units, map and decorations go before the second loads
// (under the address sanitizer, nothing of the first is left or used).
TEST_F(ScenarioKindsTest, StartingOverALoadedBattleFreesIt) {
    ASSERT_TRUE(Start("Demo"));
    const size_t units = TheUnitList.roster.size();
    const size_t decorations = DecorationCount();
    ASSERT_GT(decorations, 0u);
    ASSERT_TRUE(Start("Demo"));
    EXPECT_EQ(TheUnitList.roster.size(), units);
    EXPECT_EQ(DecorationCount(), decorations);
}

// Loading a save from the running battle replaces that battle.
TEST_F(ScenarioKindsTest, ASavedGameLoadsOverTheRunningBattle) {
    ASSERT_TRUE(Start("Demo"));
    HeadlessSession::Run(kRecordingInterval);
    const size_t units = TheUnitList.roster.size();
    const int32_t savedAt = CurrentGameTime;
    ASSERT_TRUE(SerializeSavedGame(App, "midway", true));
    HeadlessSession::Run(kRecordingInterval);
    ASSERT_TRUE(SerializeSavedGame(App, "midway", false));
    EXPECT_TRUE(App.levelReady);
    EXPECT_EQ(App.scenarioKind, 1);
    EXPECT_EQ(CurrentGameTime, savedAt);
    EXPECT_EQ(TheUnitList.roster.size(), units);
    EXPECT_GT(DecorationCount(), 0u);
}

// A start whose map is missing also takes down the battle it replaces, and
// tells the player.
TEST_F(ScenarioKindsTest, AFailedStartOverALoadedBattleLeavesNoBattle) {
    ASSERT_TRUE(Start("Demo"));
    const std::string folder = UserDataFolder + "Scenarios/NoMap";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/scenario.ini") << "[Init]\nMap=nowhere\n";
    ScanContentSources(false, true);
    EXPECT_FALSE(Start("NoMap"));
    EXPECT_FALSE(App.levelReady);
    EXPECT_FALSE(BattleMapLoaded);
    EXPECT_TRUE(TheUnitList.roster.empty());
    EXPECT_EQ(TheUnitList.mapDecor, nullptr);
    EXPECT_EQ(UnitRules.unitTypes, nullptr);
    EXPECT_EQ(App.variables->ResolveText("$msgtxt"), "The scenario NoMap could not be loaded.");
}

// With profiling on, every unload writes the report anew.
TEST_F(ScenarioKindsTest, EachUnloadWritesAWholeProfilingReport) {
    const int32_t saved = gbBench;
    gbBench = 1;
    const std::string report = UserDataFolder + "bench.csv";
    const std::string header = "Location,Function,Total Tics,Tot Calls,Avg,High Calls,High Avg,"
                               "Calls > 5,Calls > 10,Calls > 15,Calls > 20,Max,Min\n\n";
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_TRUE(Start("Demo"));
        App.UnloadLevel(true);
        const std::string text = FileText(report);
        EXPECT_TRUE(text.starts_with(header)) << "cycle " << cycle;
        EXPECT_EQ(text.find("Location,", 1), std::string::npos) << "cycle " << cycle;
    }
    gbBench = saved;
}

} // namespace
