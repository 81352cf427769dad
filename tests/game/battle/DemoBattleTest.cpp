// The demo battle headless from its scenario folder: started, run and taken
// down as the game does it.
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/battle/BrigadeServices.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/UnitAttributeTable.h"
#include "game/scenario/CampaignFlows.h"
#include "game/scenario/CampaignLinks.h"
#include "game/scenario/SandboxScenario.h"
#include "game/screens/ScreenManager.h"
#include "game/units/UnitRules.h"
#include "platform/win32/Path.h"
#include "tests/game/battle/DemoSandboxMenu.h"
#include "tests/game/battle/HeadlessGameFixture.h"

#include <gtest/gtest.h>

namespace {

// Game time counts in ticks, 1296000 to the hour and so 21600 to the minute; ten o'clock is tick
// 12960000.
constexpr int32_t kTenOClock = 10 * 1296000;
using DemoBattleTest = HeadlessGame;

// Each cycle starts the battle, checks what loading filled in, runs one recording interval,
// unloads, and checks that the same state is empty again. The second and third starts therefore
// work on whatever the unload before them left behind.
TEST_F(DemoBattleTest, StartsFromItsFolderAndUnloadsBackToTheMenu) {
    // Difficulty 5 gives a player radius of 10 yards (300 units), 2 none.
    const int32_t difficulty[] = {5, 2, 5};
    // The squares of the radii: 300 units give 300 * 300 = 90000, and no radius gives 0. The
    // return to 5 in the last cycle shows that the 0 of the middle one does not stick.
    const int32_t radiusSq[] = {90000, 0, 90000};
    TheScreens.LoadScreens(true);
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Cleared in every cycle; otherwise the "SPLASH" left by the cycle before would satisfy
        // the check below even if this start opened no splash.
        App.variables->SetText("$openscreen", "");
        // Has to come before Start, since the radius is checked as soon as the battle has loaded.
        GameIniSetInt("Options", "difficulty", difficulty[cycle]);
        ASSERT_TRUE(Start("Demo", 0, 1)) << "cycle " << cycle;
        EXPECT_NE(TheScreens.Find("Paused"), nullptr) << "the game screens replace the menu's";
        EXPECT_EQ(TheScreens.Find("Splash"), nullptr);
        // No current screen here, together with "SPLASH" in $openscreen below, shows that the
        // splash was opened and closed again within Start.
        EXPECT_EQ(TheScreens.Current(), nullptr) << "the battle bars close the splash";
        std::string shown;
        EXPECT_EQ(App.variables->GetText("$openscreen", shown), "SPLASH") << "the splash opened";
        EXPECT_EQ(PlayerRadiusSq, FixedPos::FromInt(radiusSq[cycle])) << "cycle " << cycle;
        EXPECT_TRUE(App.levelReady);
        EXPECT_TRUE(App.battleRunning) << "chat and couriers go to the battle";
        EXPECT_TRUE(BattleMapLoaded);
        EXPECT_EQ(CurrentMapName, "demo");
        EXPECT_EQ(ScenarioStartTime, kTenOClock);
        EXPECT_EQ(App.playerKey.levels[4], 1) << "the player commands a brigade of army 1";
        EXPECT_EQ(App.playerKey.levels[5], 0);
        EXPECT_GT(TheUnitList.roster.size(), 20u);
        // These pointers and tables must be filled now for the null and empty checks after the
        // unload to prove anything.
        ASSERT_NE(App.mapLocations, nullptr);
        ASSERT_NE(UnitRules.unitTypes, nullptr);
        EXPECT_FALSE(UnitRules.battlePlans.plans.empty());
        EXPECT_GT(App.unitAttributes->Count(), 0);
        Run(kRecordingInterval);
        // An exact match: the clock starts at ten and moves on by the ticks run, with none lost or
        // added.
        EXPECT_EQ(CurrentGameTime, kTenOClock + kRecordingInterval);
        App.UnloadLevel(true);
        EXPECT_FALSE(App.levelReady);
        EXPECT_FALSE(App.battleRunning);
        EXPECT_FALSE(BattleMapLoaded);
        EXPECT_TRUE(TheUnitList.roster.empty());
        EXPECT_EQ(App.mapLocations, nullptr);
        EXPECT_EQ(UnitRules.unitTypes, nullptr) << "the rule tables are freed";
        EXPECT_TRUE(UnitRules.battlePlans.plans.empty());
        EXPECT_EQ(App.unitAttributes->Count(), 0);
        EXPECT_TRUE(CurrentScenarioName.empty());
        EXPECT_NE(TheScreens.Find("Splash"), nullptr) << "the menu screens are back";
    }
    // Read after the last cycle, so that a complaint from a later start or unload is caught as
    // well as one from the first.
    const std::string log = LogText();
    for (const char* missing : {"not built", "ScreenManager::", "ERROR LOADING", "Screen not Found",
                                "unknown screen widget", "Language Tag not found", "Language file"})
        EXPECT_EQ(log.find(missing), std::string::npos) << missing;
    TheScreens.UnloadScreens();
}

// A line composed on a screen open for the player's brigade goes by courier
// (or, without a courier at hand, on the timed list) to the unit named by
// "#msgrecvID".
TEST_F(DemoBattleTest, ACourierMessageComposedOnAScreenIsSent) {
    ASSERT_TRUE(Start("Demo", 0, 1));
    CUnit* player = TheUnitList.FindUnitByKey(App.playerKey);
    ASSERT_NE(player, nullptr);
    CUnit* recipient = nullptr;
    // Takes the first unit in roster order directly under the player. Empty roster slots are
    // skipped, and once a recipient is found later subordinates do not replace it.
    for (CUnit* unit : TheUnitList.roster) {
        if (unit && unit->m_superior == player && !recipient)
            recipient = unit;
    }
    ASSERT_NE(recipient, nullptr);
    std::vector<std::string> carried;
    // The copy serves twice: the wrappers below pass their calls on to it, and it is put back once
    // the message has gone.
    const BrigadeServiceHooks kept = BrigadeServices;
    // Notes "<recipient id> <command text>" for each command carried, then calls the real hook, so
    // the sending itself goes on as in the game.
    BrigadeServices.sendCourierOrders = [&](CUnitBrig& hq, CUnit& to, const std::string& title,
                                            int32_t time, CUnit& courier,
                                            const std::vector<GameCommand>& commands) {
        for (const GameCommand& command : commands)
            carried.push_back(std::to_string(to.m_id) + " " + CommandToString(command));
        kept.sendCourierOrders(hq, to, title, time, courier, commands);
    };
    // The route without a courier notes its command in the same form and the same list, taking the
    // id from the command, so the expectation below holds whichever route the battle picks.
    BrigadeServices.addTimedCommand = [&](int32_t time, const GameCommand& command) {
        carried.push_back(std::to_string(command.unitId) + " " + CommandToString(command));
        kept.addTimedCommand(time, command);
    };
    TheScreens.OpenScreen("Paused", player->m_id);
    App.variables->SetNumber("#msgrecvID", recipient->m_id);
    // The order matters: the first command puts the line into the message, the second sends what
    // has been composed. Each is parsed into a fresh record, so nothing of the first carries over
    // to the second.
    for (const char* text : {"addcourtxt:hold the ford", "sendcourmsg"}) {
        GameCommand command = FreshGameCommand();
        // The ids of -1 name neither sender nor recipient; the recipient comes from "#msgrecvID"
        // set above.
        ASSERT_TRUE(ParseCommand(command, text, -1, -1));
        EXPECT_TRUE(TheScreens.ExecuteCommand(command)) << text;
    }
    // The wrappers refer to locals of this test, so they must not stay installed after it returns.
    BrigadeServices = kept;
    TheScreens.PopScreen();
    // Comparing the whole list also rules out a second delivery, another recipient, or
    // "sendcourmsg" itself being carried as a command.
    EXPECT_EQ(carried, std::vector<std::string>{std::to_string(recipient->m_id) +
                                                " addcourtxt:hold the ford"});
    TheScreens.UnloadScreens();
}

TEST_F(DemoBattleTest, AScenarioWithoutAMapFailsBackAtTheMainMenu) {
    const std::string folder = UserDataFolder + "Scenarios/NoMap";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // scan reads the folders.
    std::ofstream(folder + "/scenario.ini") << "[Init]\nMap=nowhere\n";
    ScanContentSources(false, true);
    EXPECT_FALSE(Start("NoMap", 0, 1));
    // A failed start must leave nothing half loaded: no level, no map, no units and no map name.
    EXPECT_FALSE(App.levelReady);
    EXPECT_FALSE(BattleMapLoaded);
    EXPECT_TRUE(TheUnitList.roster.empty());
    EXPECT_TRUE(CurrentMapName.empty());
}

TEST_F(DemoBattleTest, ItsScriptEndsTheBattleAtTheTimeLimit) {
    const std::filesystem::path from = std::string(VUX_CONTENT_DIR) + "/Base/Scenarios/Demo";
    const std::string folder = UserDataFolder + "Scenarios/DemoShort";
    std::filesystem::create_directories(folder);
    // The demo's own battlescript.csv is left out of the copy; the script written below has the
    // time limit as its only event.
    for (const char* file : {"scenario.ini", "scenario.csv", "maplocations.csv"})
        std::filesystem::copy_file(from / file, folder + "/" + file);
    std::ofstream(folder + "/battlescript.csv")
        << "Event,ToID,Command,FromID,X Coord,Z Coord,timevar\n10:00:10,,endscenario,,,,\n";
    ScanContentSources(false, true);
    ASSERT_TRUE(Start("DemoShort", 0, 1));
    // The limit at 10:00:10 falls 3600 ticks after the start, and the run has to reach past it for
    // the log line to appear.
    Run(2 * kRecordingInterval);
    EXPECT_NE(LogText().find("Game Ended because: Time limit reached."), std::string::npos);
    // Under "AutoGameDB" the unload writes the per-unit results, naming the battle.
    DebugAutoGameDB = 1;
    App.UnloadLevel(true);
    // The switch is global, so it is put back to 0 to keep later unloads from writing results too.
    DebugAutoGameDB = 0;
    std::string results;
    // Only the start of the file's name is fixed here, so the folder is searched for it.
    for (const auto& entry : std::filesystem::directory_iterator(UserDataFolder))
        if (entry.path().filename().string().starts_with("VuxKT_gamedb_"))
            results = entry.path().string();
    ASSERT_FALSE(results.empty()) << "no results file";
    std::ifstream in(results);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The map's name comes first, then the scenario's: the copy still plays on the map "demo"
    // under its own name.
    EXPECT_NE(text.find("demo\nDemoShort\n"), std::string::npos);
    EXPECT_FALSE(App.levelReady);
    EXPECT_TRUE(TheUnitList.roster.empty());
}

// A campaign battle's campaign is stored as the battle unloads and opens
// again on its map; the campaign map itself unloads to no campaign.
TEST_F(DemoBattleTest, UnloadingACampaignBattleStoresAndReopensItsCampaign) {
    std::vector<std::pair<std::string, int32_t>> starts;
    const CampaignScenarioStarter previous =
        InstallCampaignScenarioStarter([&](GameApp&, const std::string& scenario, int32_t kind) {
            starts.emplace_back(scenario, kind);
            return true;
        });
    ASSERT_TRUE(Start("Demo", 0, 1));
    // An open campaign is what makes this plain demo battle a campaign battle for the unload that
    // follows.
    SetOpenCampaign(new SbcCampaign("War"));
    App.UnloadLevel(true);
    EXPECT_TRUE(std::filesystem::exists(plat::ResolvePath(UserDataFolder + "Campaign/War.camp")));
    ASSERT_NE(RunningSbcCampaign, nullptr);
    EXPECT_EQ(RunningSbcCampaign->name, "War");
    EXPECT_EQ(starts, (std::vector<std::pair<std::string, int32_t>>{{"_SBCamp", 5}}));

    IsCampaignMap = 1;
    App.UnloadLevel(true);
    EXPECT_EQ(RunningSbcCampaign, nullptr);
    EXPECT_EQ(IsCampaignMap, 0);
    // Still the one request from the first unload: leaving the campaign map starts nothing
    // further.
    EXPECT_EQ(starts.size(), 1u);
    InstallCampaignScenarioStarter(previous);
}

TEST_F(DemoBattleTest, AGeneratedSandboxBattleStartsAsKindTwoAndRuns) {
    // The choices go into the variables first, because the generator takes its settings from App.
    SetDemoSandboxMenu(*App.variables,
                       {{"#rantype", "1"}, {"$ranofficerID", "NORTH_BDE1"}, {"#ransize", "2"}});
    ASSERT_TRUE(GenerateSandboxScenario(App));
    ASSERT_TRUE(Start("SandBox", 2, 1));
    EXPECT_EQ(App.scenarioKind, 2);
    EXPECT_NE(App.sandBox, 0);
    EXPECT_GT(TheUnitList.roster.size(), 10u);
    std::vector<BattlePoint> points;
    Run(kTicksPerMinute, &points);
    // One point is due per recording interval, so a battle that stopped within the minute would
    // come up short.
    EXPECT_EQ(points.size(), static_cast<size_t>(kTicksPerMinute / kRecordingInterval));
}

} // namespace
