// The scenario start's reading of scenario.ini, its refusals, the carry-over
// switches of the built-in scenarios, the profiling report and what the
// unload ends.
#include "engine/core/CBench.h"
#include "game/app/core/GameAppScenario.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/gui/SLayout.h"
#include "game/scenario/BuiltinScenarios.h"
#include "tests/game/app/core/AppFixture.h"
#include "tests/game/app/gui/GuiFixture.h"

namespace {

// The fixture lets each test write small scenario files to disk and run the settings reader on
// them directly, so most tests never load a map. Setup lends the game state a variable store and
// points the carry-over folder into the test's user data. Teardown withdraws the store and puts
// back the globals that tests replace, since those outlive a single test.
class ScenarioStartTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        App.variables = &store;
        std::filesystem::create_directories(UserDataFolder + "Saved Games/Cont");
        // This must name the same directory that WriteCarryOverResult writes to with forward
        // slashes, or the reader would miss the result files.
        CarryOverFolder = UserDataFolder + "Saved Games\\Cont\\";
    }
    void TearDown() override {
        // A test may point this at a session on its own stack, which is gone by the time teardown
        // runs, so the pointer is cleared here.
        MpSession = nullptr;
        BuiltinScenarios = saved;
        // The store is a member of this fixture and dies with it, so the game state must let go of
        // it first.
        App.variables = nullptr;
        AppTest::TearDown();
    }
    void WriteScenario(const std::string& name, const std::string& ini) const {
        dir.Write("Game/Base/Scenarios/" + name + "/scenario.ini", ini);
        // The scan runs after the write so that the new scenario.ini is known before a test reads
        // it.
        ScanContentSources(false, true);
    }
    // Reads the scenario's settings as a start of the kind does.
    bool Read(const std::string& name, int32_t kind = 0) {
        const IniMap ini = MergeScenarioIni(kScenariosFolder, name);
        return ReadScenarioSettings(App, ini, kind, nullptr, ScenarioDebugSwitches{},
                                    carryOverFrom);
    }
    void WriteCarryOverResult(const std::string& name) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next read. Its content is a dummy, because these tests depend only on the file being
        // there.
        std::ofstream(UserDataFolder + "Saved Games/Cont/" + name + ".NSC") << "x";
    }

    VariableStore store;
    std::string carryOverFrom;
    // Copied when the fixture is constructed, before a test body can change the list.
    std::array<std::string, kBuiltinScenarioCount> saved = BuiltinScenarios;
};

TEST_F(ScenarioStartTest, KeysTakeTheirDefaultsAndTheRankGivesThePlayer) {
    WriteScenario("Plain", "[Init]\nMap=demo\n[Rank]\nCmdLvl1=2\nCmdLvl2=1\nCmdLvl5=3\n");
    // A value set beforehand shows that reading the rank fills the levels but leaves this byte
    // alone.
    App.playerKey.spare = 9;
    ASSERT_TRUE(Read("Plain"));
    EXPECT_EQ(CurrentMapName, "demo");
    // Time counts 360 units a second: 6 hours are 21600 seconds, and 21600 * 360 = 7776000.
    EXPECT_EQ(ScenarioStartTime, 7776000) << "6:00:00";
    EXPECT_EQ(CurrentGameTime, 7776000);
    EXPECT_EQ(GradeThresholds,
              (std::array<int32_t, 6>{-200000, -15000, -10000, -7500, -5000, -1000}));
    EXPECT_EQ(App.strategicAI, 1);
    EXPECT_EQ(App.failGrade, -100000);
    EXPECT_EQ(store.GetNumberByIndex(8, -1), 7) << "weather";
    // Keys count from 1 and the array from 0, so CmdLvl5=3 lands in levels[4]. CmdLvl6 is absent
    // and gives 0.
    EXPECT_EQ(App.playerKey.levels[0], 2);
    EXPECT_EQ(App.playerKey.levels[4], 3);
    EXPECT_EQ(App.playerKey.levels[5], 0);
    EXPECT_EQ(App.playerKey.spare, 9) << "the seventh byte keeps its value";
    EXPECT_TRUE(carryOverFrom.empty());
}

TEST_F(ScenarioStartTest, TheSpriteRatioOptionOverridesInfantryAndCavalryWithinItsRange) {
    WriteScenario("Ratio", "[Init]\nMap=demo\n[MenPerSprite]\nInf=8\nCav=7\nArt=25\n");
    WriteScenario("Zero", "[Init]\nMap=demo\n[MenPerSprite]\nInf=0\nCav=-3\nArt=0\n");
    struct Case {
        const char* scenario;
        int32_t ratio, infantry, cavalry, artillery;
    };
    // An option of 20 replaces Inf=8 and Cav=7 but leaves Art=25. Options of 0 and 60 are out of
    // range, so the file's values stand. Zero or negative values in the file fall back to 6 for
    // infantry and cavalry and 30 for artillery.
    for (const Case& c : {Case{"Ratio", 20, 20, 20, 25}, Case{"Ratio", 0, 8, 7, 25},
                          Case{"Ratio", 60, 8, 7, 25}, Case{"Zero", 0, 6, 6, 30}}) {
        FindOption("spriteratio")->value = c.ratio;
        ASSERT_TRUE(Read(c.scenario));
        EXPECT_EQ(App.infantryMenPerFigure, c.infantry) << c.scenario << " " << c.ratio;
        EXPECT_EQ(App.cavalryMenPerFigure, c.cavalry) << c.scenario << " " << c.ratio;
        EXPECT_EQ(App.artilleryMenPerFigure, c.artillery) << c.scenario << " " << c.ratio;
    }
}

TEST_F(ScenarioStartTest, CarryOverFromNeedsItsResultInSinglePlayOnly) {
    WriteScenario("Later", "[Init]\nMap=demo\nCarryOver=1\nCarryOverFrom=Earlier\n");
    // No result of Earlier exists yet, so the start is refused with the missing scenario's name in
    // the log, and the cursor stays visible.
    EXPECT_FALSE(App.StartScenario("Later", 0));
    EXPECT_FALSE(App.levelReady);
    EXPECT_NE(LogText().find("#{IDS_MP_MSG_00047} Earlier"), std::string::npos);
    EXPECT_TRUE(App.cursorShown);

    WriteCarryOverResult("Earlier");
    ASSERT_TRUE(Read("Later"));
    EXPECT_EQ(carryOverFrom, "Earlier");
    EXPECT_EQ(App.carryOver, 1);
    ASSERT_TRUE(Read("Later", 2));
    EXPECT_TRUE(carryOverFrom.empty()) << "sandbox battles carry nothing over";

    // With the result removed, the single-player read would be refused again. It succeeds because
    // a session is set, which also turns CarryOver=1 into 0.
    std::filesystem::remove(UserDataFolder + "Saved Games/Cont/Earlier.NSC");
    MultiplayerSession session;
    MpSession = &session;
    ASSERT_TRUE(Read("Later"));
    EXPECT_TRUE(carryOverFrom.empty());
    EXPECT_EQ(App.carryOver, 0);
}

TEST_F(ScenarioStartTest, DifficultyGivesThePlayerRadius) {
    struct Case {
        int32_t difficulty, custom, erinfMgazy;
        int32_t radius;
    };
    // Difficulties 5 and 6 give 300 and 2 gives 0. Difficulty 7 takes the custom option, where 4
    // gives 120. A nonzero argument overrides the difficulty, so 5 then gives 0 instead of 300.
    for (const Case& c : {Case{5, 0, 0, 300}, Case{6, 0, 0, 300}, Case{2, 0, 0, 0},
                          Case{7, 4, 0, 120}, Case{5, 0, 1, 0}}) {
        FindOption("difficulty")->value = c.difficulty;
        FindOption("plyrradius")->value = c.custom;
        SetPlayerRadius(c.erinfMgazy);
        EXPECT_EQ(PlayerRadius, FixedPos::FromInt(c.radius)) << c.difficulty;
        EXPECT_EQ(PlayerRadiusF, static_cast<float>(c.radius)) << c.difficulty;
    }
    FindOption("difficulty")->value = 5;
    SetPlayerRadius(0);
    // The largest radius tested must still square without overflowing the fixed-point type: 300 *
    // 300 = 90000.
    EXPECT_EQ(FixedProduct(PlayerRadius, PlayerRadius), FixedPos::FromInt(90000));
}

TEST_F(ScenarioStartTest, NamesThatAreShortOrNotPlainAreRefusedUntouched) {
    // A marker value: if a refused start had already stored its kind, the 4 would have become 0.
    App.scenarioKind = 4;
    for (const char* name : {"", "ab", "../Demo", "Sub/Demo", "C:\\Demo"}) {
        EXPECT_FALSE(App.StartScenario(name, 0)) << name;
        EXPECT_EQ(App.scenarioKind, 4) << name;
    }
    EXPECT_EQ(LogText().find("Load your muskets"), std::string::npos);
}

TEST_F(ScenarioStartTest, CarryOverFlagsFollowTheResultFiles) {
    BuiltinScenarios[0] = "First";
    BuiltinScenarios[1] = "Second";
    WriteScenario("First", "[Init]\nCarryOverFrom=Before\n");
    WriteScenario("Second", "[Init]\nMap=demo\n");
    UpdateCarryOverFlags(App);
    // First names an earlier scenario with no result file, so its switch is off. Second names none
    // and stays on. The switch name carries the list index in two digits.
    EXPECT_EQ(store.GetNumber("#carry00enable"), 0);
    EXPECT_EQ(store.GetNumber("#carry01enable"), 1);
    EXPECT_EQ(store.GetNumber("#carry20enable"), 1) << "no scenario.ini at all";
    WriteCarryOverResult("Before");
    UpdateCarryOverFlags(App);
    EXPECT_EQ(store.GetNumber("#carry00enable"), 1);
}

TEST_F(ScenarioStartTest, BuiltinScenariosAreFoundWithoutRegardToCase) {
    BuiltinScenarios[3] = "Ridge";
    BuiltinScenarios[7] = "RIDGE";
    EXPECT_EQ(FindBuiltinScenario("rIDGE"), 3) << "the first of equal names";
    // One letter too few or too many must both miss, so a match on a common prefix is not enough.
    EXPECT_EQ(FindBuiltinScenario("Ridg"), -1);
    EXPECT_EQ(FindBuiltinScenario("Ridges"), -1);
}

TEST_F(ScenarioStartTest, TheProfilingReportIsWrittenWholeEachTime) {
    const std::string path = dir.path() + "/bench.csv";
    // This local copy hides the fixture's member of the same name. Teardown restores only the
    // member, so the test puts the benchmark table back itself.
    const auto saved = gBenchMark;
    gBenchMark.clear();
    // The key's comma splits it into the Location and Function columns of the report.
    gBenchMark["WarRender,Update"].Record(4);
    gBenchMark["WarRender,Update"].Record(12);
    gBenchMark["HUD,Idle"] = SBench{};
    ASSERT_TRUE(WriteBenchReport(path));
    gBenchMark.erase("WarRender,Update");
    gBenchMark["DrawWorld,Sky"].Record(7);
    ASSERT_TRUE(WriteBenchReport(path));
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The second report must hold no trace of the erased WarRender row, which appending would have
    // kept. HUD,Idle never recorded a call and gets no row. The single call of 7 counts as above 5
    // but not above 10, and is total, average, maximum and minimum at once.
    EXPECT_EQ(text, "Location,Function,Total Tics,Tot Calls,Avg,High Calls,High Avg,Calls > 5,"
                    "Calls > 10,Calls > 15,Calls > 20,Max,Min\n\n"
                    "DrawWorld,Sky,7,1,7.0,1,7.0,1,0,0,0,7,7\n");
    // The directory does not exist, so the file cannot be opened and the writer reports failure.
    EXPECT_FALSE(WriteBenchReport(dir.path() + "/missing/bench.csv"));
    gBenchMark = saved;
}

// A start whose map cannot be loaded ends on the main menu with the reason
// in a message box.
TEST_F(GuiTest, AFailedStartEndsOnTheMainMenuWithItsReason) {
    WriteGameFile("Base/Scenarios/Nowhere/scenario.ini", "[Init]\nMap=nowhere\n");
    ScanContentSources(false, true);
    StartGui();
    EXPECT_FALSE(App.StartScenario("Nowhere", 0));
    EXPECT_FALSE(App.levelReady);
    // Exactly one layout shows that the failed start left no other screen stacked with the menu.
    ASSERT_EQ(Manager().layouts.size(), 1u);
    EXPECT_EQ(Manager().layouts.front()->fileName, "mainmenu.layout");
    EXPECT_EQ(OpenMessageBoxCount(), 1);
    EXPECT_EQ(variables.ResolveText("$msgtxt"), "The scenario Nowhere could not be loaded.");
}

// Leaving a replay for the main menu ends its playback and the switches it
// forced on, and a battle's pause made with the pause key ends with it.
TEST_F(GuiTest, UnloadingEndsAReplaysPlaybackAndThePauseKeysPause) {
    StartGui();
    App.replayMode = true;
    // The test sets these switches by hand, standing in for what a replay forces on, so no replay
    // has to be loaded.
    OptionLimits.noAi = 1;
    DebugAlphaOmega = 1;
    App.TogglePauseKey();
    App.UnloadLevel(true);
    EXPECT_FALSE(App.replayMode);
    EXPECT_EQ(OptionLimits.noAi, 0);
    EXPECT_EQ(DebugAlphaOmega, 0);
    ASSERT_EQ(Manager().layouts.size(), 1u);
    EXPECT_EQ(Manager().layouts.front()->fileName, "mainmenu.layout");
    // Pause is checked only after the menu closes, so an open window cannot account for it. A
    // pause left over from the key would still show here.
    App.layoutRegistry->CloseTopLayout();
    EXPECT_FALSE(App.paused) << "no pausing window is left";
}

} // namespace
