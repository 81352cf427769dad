// The running campaign as the sandbox generator and saved games reach it:
// its current battle is the battle they generate and save.
#include "game/scenario/CampaignSandboxBattle.h"
#include "game/scenario/OobRows.h"
#include "game/scenario/save/SavedGame.h"
#include "tests/game/scenario/campaign/CampaignFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace unittest {
namespace {

// Battle 0 is complete, with both armies, a time and a town flag, while battle 1 has only its
// number. No campaign is running after SetUp, so each test sets RunningSbcCampaign itself when it
// needs one.
class CampaignConnectionsTest : public CampaignFixture {
protected:
    void SetUp() override {
        CampaignFixture::SetUp();
        ResetSavedGameServices();
        campaign->battles.push_back(CampaignBattle{.time = 1234,
                                                   .armyA = Named("SIDE")->m_id,
                                                   .armyB = Named("E1")->m_id,
                                                   .flags = kBattleTownB});
        campaign->battles.push_back(CampaignBattle{.number = 1});
    }
    void TearDown() override {
        // Cleared before the base class destroys the campaign it points to.
        RunningSbcCampaign = nullptr;
        CampaignFixture::TearDown();
    }
};

// Two things are needed, a running campaign and a selected battle. The generator's route and the
// saved games' route must both refuse while either is missing.
TEST_F(CampaignConnectionsTest, OnlyACurrentBattleOfARunningCampaignIsFought) {
    std::optional<CampaignSandboxBattle> holder;
    CampaignBattleRef ref;
    EXPECT_EQ(RunningCampaignBattle(holder), nullptr);
    EXPECT_FALSE(SavedGameServices.campaignBattle(ref));
    RunningSbcCampaign = campaign.get();
    EXPECT_EQ(RunningCampaignBattle(holder), nullptr) << "no battle selected";
    EXPECT_FALSE(SavedGameServices.campaignBattle(ref));
}

TEST_F(CampaignConnectionsTest, SandboxGeneratorGetsTheBattleAndItsOrderOfBattle) {
    RunningSbcCampaign = campaign.get();
    // Selecting makes battle 0 the current one; the values checked below are those SetUp gave it.
    campaign->SelectBattle(0);
    std::optional<CampaignSandboxBattle> holder;
    SandboxCampaignBattle* battle = RunningCampaignBattle(holder);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->KindFlags(), static_cast<int32_t>(kBattleTownB));
    EXPECT_EQ(battle->GameTime(), 1234);
    EXPECT_EQ(battle->ArmyANumber(), 1);
    EXPECT_EQ(battle->ArmyBNumber(), 2);
    EXPECT_EQ(battle->CampaignName(), "War");
    EXPECT_EQ(battle->BattleIndex(), 0);

    OrderOfBattle store;
    const int32_t officer = battle->BuildBattleOob(store);
    // The result is a row index. A negative one cast to size_t would reach far outside the rows,
    // so the test stops here.
    ASSERT_GE(officer, 0);
    EXPECT_EQ(RowField(store.rows[static_cast<size_t>(officer)], 7), "SIDE")
        << "the player's army commander in this battle";
    // Building the battle's order of battle must leave the player on side 1.
    EXPECT_EQ(App.playerKey.levels[0], 1);
    // The enemy regiment closes the list, after the rows of the player's army.
    EXPECT_EQ(RowField(store.rows.back(), 7), "E1");
}

// The time given to the service has to land in the selected battle of the live campaign, not in
// the copy that `ref` holds. Storing then writes the campaign under its own name in the campaign
// folder.
TEST_F(CampaignConnectionsTest, SavedGamesNameTheBattleAndStoreTheCampaign) {
    RunningSbcCampaign = campaign.get();
    campaign->SelectBattle(0);
    CampaignBattleRef ref;
    ASSERT_TRUE(SavedGameServices.campaignBattle(ref));
    EXPECT_EQ(ref.name, "War");
    EXPECT_EQ(ref.index, 0);
    EXPECT_EQ(ref.flags, kBattleTownB);
    SavedGameServices.setCampaignBattleTime(5555);
    EXPECT_EQ(campaign->battles[0].time, 5555);
    SavedGameServices.storeCampaign();
    EXPECT_TRUE(std::filesystem::exists(CampaignFolder + "War.camp"));
}

} // namespace
} // namespace unittest
