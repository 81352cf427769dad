// The demo campaign headless: made, opened on its campaign map, played until
// the armies meet, its battle fought as a generated sandbox battle, settled
// back on the map and reopened from its file in a fresh start; and a day of
// our campaign AI plug-in.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/battle/CampaignCommands.h"
#include "game/battle/SbcCampaign.h"
#include "game/map/GridPath.h"
#include "game/map/MapDecor.h"
#include "game/scenario/CampaignFlows.h"
#include "game/scenario/CampaignLinks.h"
#include "game/scenario/save/SavedGame.h"
#include "platform/win32/Path.h"
#include "tests/game/battle/HeadlessGameFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace {

constexpr int32_t kMinute = 21600;
constexpr int32_t kHour = 60 * kMinute;
constexpr int32_t kSixOClock = 6 * kHour;
constexpr int32_t kDay = 24 * kHour;

class CampaignRunTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        Seed();
    }
    static void Seed() {
        WorkerPool.Start(1);
        srand(1);
        plat::srand(1);
        QV.math.RestartRandom();
    }

    // The new-campaign screen's choices: the whole northern side from
    // Northwood, the majority of the towns to take.
    static void NewDemoCampaign() {
        VariableStore& store = *App.variables;
        store.SetText("$sbcofficerID", "NORTH_SIDE");
        store.SetText("$sbcoobID", "OOB_SB_Demo");
        store.SetText("$sbccamplocID", "IDS_SBC_TOWN_NORTHWOOD");
        store.SetNumber("#sbcobj", 1);
        ASSERT_TRUE(NewCampaign("War"));
    }
    // Campaign map frames of `ticks` each while the game runs.
    static void MapFrames(int32_t count, int32_t ticks) {
        for (int32_t i = 0; i < count && App.levelReady && !App.paused; ++i) {
            App.realTicks = App.frameTicks = ticks;
            WarRender(App);
        }
    }
    static bool Command(const char* word, int32_t arg) {
        GameCommand command = FreshGameCommand();
        command.code = CommandCodeFromName(word);
        command.arg = arg;
        return ExecCampaignCommand(command, "");
    }
    static SbcCampaign& Campaign() { return *RunningSbcCampaign; }
    static int32_t Army(size_t i) { return Campaign().armies[i].unitIndex; }
    static std::string Message() { return App.variables->ResolveText("$msgtxt"); }

    // What the campaign file keeps of the war.
    static std::string Record() {
        std::ostringstream out;
        SbcCampaign& c = Campaign();
        out << c.campaignTime << ' ' << c.stateFlags << '\n';
        for (const CampaignArmy& army : c.armies)
            out << "army " << army.unitIndex << ' ' << army.aiData << '\n';
        for (const CampaignBattle& b : c.battles)
            out << "battle " << b.time << ' ' << b.armyA << ' ' << b.armyB << ' ' << b.number << ' '
                << b.answerA << ' ' << b.answerB << ' ' << b.flags << '\n';
        for (const auto& [name, record] : c.UnitRecords()) {
            out << name << ':';
            for (int32_t v : record)
                out << v << ',';
            out << '\n';
        }
        for (const std::string& row : c.Oob()->rows)
            out << row << '\n';
        return out.str();
    }
    static std::string ErrorLines(const std::string& log) {
        std::istringstream in(log);
        std::string line;
        std::string errors;
        while (std::getline(in, line))
            for (const char* mark : {"ERROR", "rror", "Could not", "not built", "refused"})
                if (line.find(mark) != std::string::npos) {
                    errors += line + "\n";
                    break;
                }
        return errors;
    }
};

TEST_F(CampaignRunTest, TheCampaignMapStartsAsItsOwnKind) {
    NewDemoCampaign();
    EXPECT_FALSE(NewCampaign("War")) << "the file exists";
    ASSERT_TRUE(OpenCampaign(App, "War", -1));
    ASSERT_NE(RunningSbcCampaign, nullptr);
    EXPECT_TRUE(App.levelReady);
    EXPECT_EQ(App.scenarioKind, 5);
    EXPECT_NE(IsCampaignMap, 0);
    EXPECT_EQ(CurrentMapName, "KTCampaign");
    EXPECT_EQ(App.strategicAI, 2);
    EXPECT_EQ(App.sandBox, 0);
    EXPECT_EQ(App.infantryMenPerFigure, 4);
    EXPECT_EQ(App.artilleryMenPerFigure, 30);
    EXPECT_EQ(TheMap.sunsetMinutes, 60);
    EXPECT_EQ(PlayerRadiusSq, FixedPos{});
    EXPECT_TRUE(App.paused);
    EXPECT_EQ(CurrentGameTime, kSixOClock);
    EXPECT_EQ(App.playerKey.levels[0], 1);
    for (size_t i = 0; i < 2; ++i) {
        const CUnit* army = TheUnitList.GetUnit(Army(i));
        ASSERT_NE(army, nullptr) << "resolved by its key";
        EXPECT_EQ(army->m_key.levels[0], i + 1);
    }
    EXPECT_NE(Campaign().aiEntry, nullptr) << "our plug-in";
    EXPECT_GT(Campaign().startStrengths[0], 0) << "the first objective check ran";
}

// A campaign map whose start fails unloads to no campaign instead of
// opening it again.
TEST_F(CampaignRunTest, AFailedCampaignMapStartIsNotReopened) {
    std::vector<std::string> starts;
    const CampaignScenarioStarter previous =
        InstallCampaignScenarioStarter([&](GameApp&, const std::string& scenario, int32_t) {
            starts.push_back(scenario);
            return false;
        });
    ASSERT_TRUE(HeadlessSession::Start("Demo", 0, 1));
    SetOpenCampaign(new SbcCampaign("War"));
    App.scenarioKind = 5;
    IsCampaignMap = 0;
    App.UnloadLevel(true);
    EXPECT_EQ(RunningSbcCampaign, nullptr);
    EXPECT_TRUE(starts.empty());
    InstallCampaignScenarioStarter(previous);
}

// The demo campaign's towns stand where roads meet, so that a beaten army can
// take a road away from its enemy: each town keeps its own cell (a town is
// moved to the road nearest it), and its routes to the other towns leave it
// in more than one direction.
TEST_F(CampaignRunTest, EveryTownIsLeftByMoreThanOneRoad) {
    NewDemoCampaign();
    ASSERT_TRUE(OpenCampaign(App, "War", -1));
    EXPECT_EQ(CheckRoadPaths(), 0) << "one road network";
    using Cell = std::pair<int32_t, int32_t>;
    const std::map<Cell, std::string> expected = {{{7, 7}, "IDS_SBC_TOWN_NORTHWOOD"},
                                                  {{39, 7}, "IDS_SBC_TOWN_EASTBRIDGE"},
                                                  {{7, 39}, "IDS_SBC_TOWN_SOUTHMILL"},
                                                  {{31, 31}, "IDS_SBC_TOWN_CROSSROADS"}};
    const auto& towns = TheUnitList.mapDecor->towns;
    std::map<Cell, std::string> found;
    for (const auto& [cell, town] : towns)
        found[cell] = town->name;
    ASSERT_EQ(found, expected);
    auto sign = [](int32_t d) { return (d > 0) - (d < 0); };
    for (const auto& [cell, town] : towns) {
        std::set<Cell> ways;
        for (const auto& [otherCell, other] : towns) {
            if (otherCell == cell)
                continue;
            GridPathFinder finder(0);
            std::vector<FixedVec2> route;
            finder.Start(town->position, &route, other->position);
            ASSERT_TRUE(FindPath(finder)) << town->name << " to " << other->name;
            ASSERT_GE(route.size(), 2u);
            CellXY from;
            CellXY to;
            PosToCell(from, route[0]);
            PosToCell(to, route[1]);
            ways.insert({sign(to.x - from.x), sign(to.y - from.y)});
        }
        EXPECT_GE(ways.size(), 2u) << town->name;
    }
}

TEST_F(CampaignRunTest, ArmiesMeetFightAGeneratedBattleAndComeBackToTheMap) {
    NewDemoCampaign();
    ASSERT_TRUE(OpenCampaign(App, "War", -1));
    EXPECT_TRUE(Command("sbcplay", 0));
    ASSERT_FALSE(App.paused);

    // The player marches on the crossroads; the armies come into sight and
    // the player is asked, the plug-in answers for the other side.
    Campaign().MarchArmy({FixedPos::FromInt(8000), FixedPos::FromInt(8000)}, Army(0), false);
    MapFrames(600, kMinute);
    ASSERT_TRUE(App.paused) << "stopped for the player's answer";
    ASSERT_EQ(Campaign().battles.size(), 1u);
    EXPECT_EQ(Campaign().battles[0].answerA, 0) << "asked";
    EXPECT_EQ(App.variables->ResolveText("$sbcenoffID"), std::to_string(Army(1)));
    EXPECT_TRUE(Command("sbcbattle", Army(0)));
    EXPECT_TRUE(Command("sbcplay", 0));
    MapFrames(10, kMinute);
    const CampaignBattle& met = Campaign().battles[0];
    ASSERT_EQ(met.answerB, 248) << "the plug-in fights its equal";
    ASSERT_TRUE(met.flags & kBattlePending);
    EXPECT_TRUE(App.paused) << "the due battle holds play";
    EXPECT_TRUE(Command("sbcplay", 0));
    EXPECT_TRUE(App.paused);
    EXPECT_EQ(Message(), "#{IDS_SBC_CANT_PLAY}");
    const int32_t metAt = met.time;

    // Fought as a generated sandbox battle on the campaign map's road map.
    FightCampaignBattle(App, 0);
    ASSERT_TRUE(App.levelReady);
    EXPECT_EQ(App.scenarioKind, 2);
    EXPECT_EQ(IsCampaignMap, 0);
    EXPECT_EQ(CurrentMapName, "demo");
    EXPECT_EQ(CurrentGameTime, metAt) << "the battle begins when the armies met";
    ASSERT_NE(RunningSbcCampaign, nullptr);
    ASSERT_EQ(Campaign().CurrentBattle(), &Campaign().battles[0]);
    EXPECT_STREQ(Campaign().battles[0].saveName.data(), "War_000.sav");
    const std::string save = plat::ResolvePath(GetSaveFolder(App) + "War_000.sav");
    EXPECT_TRUE(std::filesystem::exists(save));
    EXPECT_GT(TheUnitList.roster.size(), 10u);

    // Started on its own, the generated battle opens its campaign for it.
    SetOpenCampaign(nullptr);
    App.UnloadLevel(false);
    ASSERT_TRUE(HeadlessSession::Start("SandBox", 2, 1));
    ASSERT_NE(RunningSbcCampaign, nullptr);
    ASSERT_EQ(Campaign().CurrentBattle(), &Campaign().battles[0]);
    EXPECT_EQ(CurrentGameTime, metAt);
    HeadlessSession::Run(120);
    Campaign().RecordBattleResult(1);
    EXPECT_TRUE(Campaign().battles[0].flags & kBattleWon);

    // Back on the map: announced at once, closed an hour later.
    App.UnloadLevel(false);
    ASSERT_NE(RunningSbcCampaign, nullptr);
    EXPECT_EQ(App.scenarioKind, 5);
    EXPECT_NE(IsCampaignMap, 0);
    EXPECT_TRUE(Command("sbcplay", 0));
    MapFrames(1, 6);
    EXPECT_TRUE(Campaign().battles[0].flags & kBattleAnnounced);
    EXPECT_EQ(Message(), "Northern Command has beaten Southern Command.");
    MapFrames(70, kMinute);
    EXPECT_TRUE(Campaign().battles[0].flags & kBattleClosed);

    // The file, opened in a fresh start, holds the same war.
    EXPECT_TRUE(Command("sbcpause", 0));
    ASSERT_TRUE(SaveCampaign(App));
    const std::string record = Record();
    HeadlessGame::TearDown();
    SetUp();
    ASSERT_TRUE(OpenCampaign(App, "War", -1));
    EXPECT_EQ(Record(), record);
}

TEST_F(CampaignRunTest, OurPlugInPlaysADayWithoutErrors) {
    NewDemoCampaign();
    ASSERT_TRUE(OpenCampaign(App, "War", -1));
    const size_t opened = LogText().size();
    EXPECT_TRUE(Command("sbcplay", 0));
    int32_t answered = 0;
    while (CurrentGameTime < kSixOClock + kDay && answered < 20) {
        MapFrames(60, kMinute);
        if (!App.paused)
            continue;
        // A question to the player: our side withdraws.
        for (const CampaignBattle& battle : Campaign().battles)
            if (battle.answerA == 0)
                Command("sbcretreat", battle.armyA);
        ++answered;
        Command("sbcplay", 0);
    }
    EXPECT_GE(CurrentGameTime, kSixOClock + kDay) << "the night was skipped";
    const std::string since = LogText().substr(opened);
    EXPECT_EQ(ErrorLines(since), "");
    EXPECT_NE(Campaign().ArmyAiData(Army(1)), 0) << "the plug-in gave its army a goal";
}

} // namespace
