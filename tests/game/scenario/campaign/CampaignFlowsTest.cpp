// Making, opening, closing and fighting campaigns, and the armies' start
// places. The scenario start and the level unload are doubles that record
// what was asked.
#include "game/scenario/CampaignFlows.h"
#include "engine/core/QVEngine.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/scenario/CampaignLinks.h"
#include "game/scenario/OobRows.h"
#include "tests/game/scenario/campaign/CampaignFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace unittest {
namespace {

// The doubles write to one list, `started`, so a test can check the order of unloads and scenario
// starts as well as their number. `startResult` is what the start double reports back.
class CampaignFlowsTest : public CampaignFixture {
protected:
    void SetUp() override {
        CampaignFixture::SetUp();
        // The double holds `this`, so TearDown has to remove it before the test object is gone.
        InstallCampaignScenarioStarter([this](GameApp&, const std::string& scenario, int32_t kind) {
            started.push_back(scenario + ":" + std::to_string(kind));
            return startResult;
        });
        InstallCampaignLevelUnloader([this](GameApp&) { started.push_back("unload"); });
    }
    void TearDown() override {
        // Drops whatever campaign a test left open while the fixture's map and units still exist.
        SetOpenCampaign(nullptr);
        InstallCampaignScenarioStarter(nullptr);
        InstallCampaignLevelUnloader(nullptr);
        App.paused = false;
        App.gameSpeed = 10;
        CampaignFixture::TearDown();
    }
    std::string CampFile() const { return CampaignFolder + "War.camp"; }
    // Stores the campaign with battle 0 pending and fought once before
    // ("War_000.sav").
    bool StorePendingBattle() {
        CampaignBattle battle{.armyA = Named("SIDE")->m_id,
                              .armyB = Named("E1")->m_id,
                              .flags = kBattleDecided | kBattlePending};
        // `copy` adds no terminator; the text ends properly because the rest of the array is still
        // zero.
        std::string("War_000.sav").copy(battle.saveName.data(), 255);
        campaign->battles.push_back(battle);
        return campaign->SerializeFile(true);
    }
    // Each row's side and its four placement fields.
    static std::vector<std::string> Placements(const OrderOfBattle& oob) {
        // A row of side 1 placed at 500,500 reads "1:1,0,500.00,500.00". Callers cut it by
        // position: the four characters after the colon are the first two fields, and the
        // coordinates begin five past the colon.
        std::vector<std::string> out;
        for (const std::string& row : oob.rows) {
            std::string text = RowField(row, 1) + ":";
            for (int n = 15; n <= 18; ++n)
                text += RowField(row, n) + (n < 18 ? "," : "");
            out.push_back(text);
        }
        return out;
    }

    std::vector<std::string> started;
    bool startResult = true;
};

// The file need not be a valid campaign to block the name; its mere presence is enough.
TEST_F(CampaignFlowsTest, NewCampaignNeverWritesOverAFile) {
    std::ofstream(CampFile()) << "keep";
    EXPECT_FALSE(NewCampaign("War"));
    EXPECT_EQ(Message(), "#{IDS_SBC_MSG_CAMP_EXISTS}");
    EXPECT_EQ(FileText(CampFile()), "keep");
}

TEST_F(CampaignFlowsTest, OpeningRefusesEmptyCraftedAndUnreadableCampaigns) {
    // A battle index of -1 means opening on the campaign map. The empty name, the name with a path
    // and the unreadable file must all fail before a scenario is started.
    EXPECT_FALSE(OpenCampaign(App, "", -1));
    EXPECT_EQ(Message(), "#{IDS_SBC_MSG_NO_CAMP}");
    EXPECT_FALSE(OpenCampaign(App, "../War", -1));
    std::ofstream(CampFile()) << "not a campaign";
    EXPECT_FALSE(OpenCampaign(App, "War", -1));
    EXPECT_EQ(RunningSbcCampaign, nullptr);
    EXPECT_EQ(FileText(CampFile()), "not a campaign") << "closing stores nothing over it";
    EXPECT_TRUE(started.empty());
}

TEST_F(CampaignFlowsTest, OpenOnTheMapStartsItPausedAtTheCampaignTime) {
    // Storing on the campaign map takes this time. The clock is then set to 0, so the value
    // checked later can only come from the file.
    CurrentGameTime = 9000000;
    // Without unit indexes, opening has to find the units again by their keys.
    for (CampaignArmy& army : campaign->armies)
        army.unitIndex = -1;
    ASSERT_TRUE(campaign->SerializeFile(true));
    CurrentGameTime = 0;
    ASSERT_TRUE(OpenCampaign(App, "War", -1));
    EXPECT_EQ(started, (std::vector<std::string>{"_SBCamp:5"}));
    ASSERT_NE(RunningSbcCampaign, nullptr);
    EXPECT_EQ(RunningSbcCampaign->armies[0].unitIndex, Named("SIDE")->m_id) << "resolved by key";
    EXPECT_TRUE(App.paused);
    EXPECT_EQ(App.gameSpeed, 10);
    EXPECT_EQ(CurrentGameTime, 9000000);
    // The campaign's order of battle is written out as a scenario, which is what the start call
    // then names.
    EXPECT_TRUE(std::filesystem::exists(UserDataFolder + "Scenarios/_SBCamp/scenario.csv"));

    CloseCampaign(App);
    EXPECT_EQ(RunningSbcCampaign, nullptr);
    EXPECT_EQ(IsCampaignMap, 0);
    // With the campaign closed there is nothing to store, and saving says so by returning false.
    EXPECT_FALSE(SaveCampaign(App));
}

// The campaign has no battle 3. The call still returns true, but neither a running campaign nor a
// started scenario remains, so callers cannot take true to mean that one is open.
TEST_F(CampaignFlowsTest, OpeningForAMissingBattleLeavesNoCampaign) {
    ASSERT_TRUE(campaign->SerializeFile(true));
    EXPECT_TRUE(OpenCampaign(App, "War", 3));
    EXPECT_EQ(RunningSbcCampaign, nullptr);
    EXPECT_TRUE(started.empty());
}

TEST_F(CampaignFlowsTest, OnlyAPendingBattleIsFought) {
    // An avoided battle is decided but no longer pending, so it gets the "already done" message.
    // Index 5 is out of range and starts nothing.
    campaign->battles.push_back(CampaignBattle{.flags = kBattleDecided | kBattleAvoided});
    ASSERT_TRUE(campaign->SerializeFile(true));
    ASSERT_TRUE(OpenCampaign(App, "War", -1));
    // Opening recorded a start of its own, which must not count for the fight.
    started.clear();
    FightCampaignBattle(App, 0);
    EXPECT_EQ(Message(), "#{IDS_SBC_ALREADY_DONE}");
    FightCampaignBattle(App, 5);
    EXPECT_TRUE(started.empty());
}

// Here the save exists but cannot be read. The campaign map is unloaded before that comes out, so
// the way back is a fresh start of the map. The battle keeps its pending flag and gets no result,
// so it can be tried again.
TEST_F(CampaignFlowsTest, BattleWhoseSaveFailsStaysPendingOnTheMap) {
    ASSERT_TRUE(StorePendingBattle());
    std::ofstream(CampaignFolder + "War_000.sav") << "damaged";
    ASSERT_TRUE(OpenCampaign(App, "War", -1));
    started.clear();
    FightCampaignBattle(App, 0);
    ASSERT_NE(RunningSbcCampaign, nullptr);
    EXPECT_EQ(started.front(), "unload");
    EXPECT_EQ(started.back(), "_SBCamp:5") << "back on the campaign map";
    EXPECT_EQ(Message(), "#{IDS_SBC_CANT_PLAY}");
    EXPECT_NE(RunningSbcCampaign->battles[0].flags & kBattlePending, 0u);
    EXPECT_EQ(RunningSbcCampaign->battles[0].flags & kBattleResultMask, 0u);
}

// The fixture has no sandbox content, so the generator refuses the battle.
TEST_F(CampaignFlowsTest, BattleWhoseSaveWasDeletedIsGeneratedAndARefusalKeepsItPending) {
    // The record names a save that is not on disk, so a new battle is generated instead. That
    // fails before anything is unloaded, unlike with a damaged save.
    ASSERT_TRUE(StorePendingBattle());
    ASSERT_TRUE(OpenCampaign(App, "War", -1));
    started.clear();
    FightCampaignBattle(App, 0);
    EXPECT_TRUE(Logged("Campaign: battle 0 could not be generated"));
    EXPECT_TRUE(started.empty()) << "the campaign map stays loaded";
    EXPECT_EQ(Message(), "#{IDS_SBC_CANT_PLAY}");
    ASSERT_NE(RunningSbcCampaign, nullptr);
    const CampaignBattle& kept = RunningSbcCampaign->battles[0];
    // With the name cleared, the next attempt does not look for the lost file again.
    EXPECT_STREQ(kept.saveName.data(), "") << "the missing save is forgotten";
    EXPECT_EQ(kept.flags, static_cast<uint32_t>(kBattleDecided | kBattlePending));
}

TEST_F(CampaignFlowsTest, StartPlacesFromTheMapTable) {
    const std::string header = "X,Z,a,b,c,d,e,f,START,NAME";
    auto line = [](int x, int z, const char* name) {
        return std::to_string(x) + "," + std::to_string(z) + ",0,0,0,0,0,0,1," + name;
    };
    // In the first table no place is called Home, so the player stands at 0,0 and the enemy at the
    // farther place. In the second, B and C lie 400 and 1000 from Home. Town is about 697 away,
    // farther than B, but its START column is 0 and rules it out. In the third, the enemy may get
    // either of the two farthest places.
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> enemyAt; // any of these
        const char* playerAt;
    } cases[] = {
        {{header, line(100, 100, "Far"), line(900, 100, "Farther")},
         {"900.00,100.00"},
         "0.00,0.00"},
        {{header, line(500, 500, "Home"), line(600, 500, "A"), line(900, 500, "B"),
          line(500, 1500, "C"), ",skipped", "7,7,0,0,0,0,0,0,0,Town"},
         {"500.00,1500.00", "900.00,500.00"},
         "500.00,500.00"},
        {{header, line(0, 0, "Home"), line(10, 0, "A"), line(20, 0, "B"), line(30, 0, "C"),
          line(40, 0, "D"), line(50, 0, "E")},
         {"50.00,0.00", "40.00,0.00"},
         "0.00,0.00"},
    };
    for (const auto& c : cases) {
        // Placing rewrites the rows, so each case starts from a fresh order of battle.
        campaign->SetOob(std::make_unique<OrderOfBattle>(
            OrderOfBattle::OrderOfBattleFromFile("Scenarios\\", "scenario.csv", "Fixture")));
        campaign->startPlace = "Home";
        campaign->playerArmyKey.levels[0] = 1;
        campaign->PlaceArmiesFrom(c.lines);
        for (const std::string& placed : Placements(*campaign->Oob())) {
            const std::string where = placed.substr(placed.find(':') + 5);
            if (placed[0] == '1') {
                EXPECT_EQ(where, c.playerAt) << placed;
            } else {
                // More than one place can be right for the enemy, so any listed one passes.
                EXPECT_NE(std::find(c.enemyAt.begin(), c.enemyAt.end(), where), c.enemyAt.end())
                    << placed;
            }
            EXPECT_EQ(placed.substr(placed.find(':') + 1, 4), "1,0,") << placed;
        }
    }
}

TEST_F(CampaignFlowsTest, DemoCampaignMapPlacesTheArmiesAtItsStartPlaces) {
    const std::string folder = GameFolder;
    // Points the game at the demo content; the scan has to follow each change of folder for the
    // files to be found. Both are undone before the checks, as later tests share them.
    GameFolder = std::string(VUX_CONTENT_DIR) + "/";
    ScanContentSources(false, true);
    campaign->startPlace = "IDS_SBC_TOWN_NORTHWOOD";
    // Decides which rows count as the player's: those of side 1 go to the chosen start place, the
    // others to the enemy's.
    campaign->playerArmyKey.levels[0] = 1;
    campaign->PlaceArmies();
    GameFolder = folder;
    ScanContentSources(false, true);
    // Both other start places lie 8000 units away: the later one is kept.
    for (const std::string& placed : Placements(*campaign->Oob()))
        EXPECT_EQ(placed.substr(placed.find(':') + 5),
                  placed[0] == '1' ? "2000.00,2000.00" : "2000.00,10000.00")
            << placed;
}

TEST_F(CampaignFlowsTest, NewDemoCampaignHoldsBothArmiesPlacedAndUnresolved) {
    // Two choices of command of different size: the first must bring at least 30 rows into the
    // campaign, the second at least 4.
    const struct {
        const char* officer;
        size_t minRows;
    } cases[] = {{"NORTH_SIDE", 30}, {"NORTH_DIV", 4}};
    const std::string folder = GameFolder;
    GameFolder = std::string(VUX_CONTENT_DIR) + "/";
    ScanContentSources(false, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.officer);
        // The former round left its file behind, and NewCampaign refuses a name that exists.
        std::filesystem::remove(CampFile());
        // NewCampaign gets only the name as an argument and reads the other choices from these
        // variables. The order of battle is given without its extension, which the campaign's
        // oobFile has.
        store.SetText("$sbcofficerID", c.officer);
        store.SetText("$sbcoobID", "OOB_SB_Demo");
        store.SetText("$sbccamplocID", "IDS_SBC_TOWN_NORTHWOOD");
        store.SetNumber("#sbcobj", 1);
        ASSERT_TRUE(NewCampaign("War"));
        EXPECT_EQ(RunningSbcCampaign, nullptr) << "not opened";
        // Reads the file into a separate record, since making a campaign does not open it.
        SbcCampaign made("War");
        ASSERT_TRUE(made.SerializeFile(false));
        EXPECT_EQ(made.oobFile, "OOB_SB_Demo.csv");
        EXPECT_EQ(made.objectiveKind, 1);
        EXPECT_EQ(made.objectiveTown, "IDS_SBC_TOWN_CROSSROADS");
        ASSERT_EQ(made.armies.size(), 2u);
        // The units are not on a map yet, so only the keys tell the armies apart: side 1 first,
        // then side 2.
        for (const CampaignArmy& army : made.armies)
            EXPECT_EQ(army.unitIndex, -1);
        EXPECT_EQ(made.armies[0].key.levels[0], 1);
        EXPECT_EQ(made.armies[1].key.levels[0], 2);
        EXPECT_GE(made.Oob()->rows.size(), c.minRows);
        for (const std::string& placed : Placements(*made.Oob())) {
            // Only the player's place is fixed by the choice above, so the enemy rows are left
            // unchecked.
            if (placed[0] == '1') {
                EXPECT_EQ(placed.substr(placed.find(':') + 5), "2000.00,2000.00") << placed;
            }
        }
        EXPECT_FALSE(NewCampaign("War")) << "now it exists";
        started.clear();
        // The new file must be complete enough to open without another step.
        EXPECT_TRUE(OpenCampaign(App, "War", -1)) << "opens at once";
        EXPECT_EQ(started, (std::vector<std::string>{"_SBCamp:5"}));
        // Closes the campaign between rounds, so the next NewCampaign again finds none open.
        SetOpenCampaign(nullptr);
    }
    GameFolder = folder;
    ScanContentSources(false, true);
}

} // namespace
} // namespace unittest
