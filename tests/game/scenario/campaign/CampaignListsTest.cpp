// The campaign screens' lists as the screens receive them.
#include "game/scenario/CampaignLists.h"
#include "tests/game/scenario/campaign/CampaignFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

// Counted in game ticks: with the clock at 06:00, one of these back reads 05:00 and half of one
// reads 05:30.
constexpr int32_t kHour = 1296000;

class CampaignListsTest : public CampaignFixture {
protected:
    // Both vectors are emptied first, so an empty result means that the token added nothing, not
    // that an earlier list was left over. Entry i of texts belongs to entry i of values.
    void Fill(const char* token) {
        texts.clear();
        values.clear();
        FillCampaignLists(texts, values, token, *campaign);
    }
    std::vector<std::string> texts;
    std::vector<std::string> values;
};

TEST_F(CampaignListsTest, BattlesNewestFirstWithTheirState) {
    const int32_t a = Named("SIDE")->m_id;
    const int32_t b = Named("E1")->m_id;
    const int32_t now = CurrentGameTime;
    // For the avoided battles, the two numbers before the flags tell who retreated: 0 and 0 gives
    // the enemy, 249 and 249 both, 249 and 248 the allied side. The other rows take their text
    // from the flags, and the last one, with none set, is still being decided.
    campaign->battles = {
        {now - kHour, a, b, 0, 0, 0, kBattleClosed | kBattleAvoided | kBattleDecided, {}},
        {now - kHour, a, b, 1, 249, 249, kBattleClosed | kBattleAvoided | kBattleDecided, {}},
        {now - kHour, a, b, 2, 249, 248, kBattleClosed | kBattleAvoided | kBattleDecided, {}},
        {now - kHour, a, b, 3, 248, 248, kBattleClosed | kBattleLost | kBattleAnnounced, {}},
        {now - kHour / 2, a, b, 4, 248, 248, kBattlePending | kBattleWon | kBattleAnnounced, {}},
        {now, a, b, 5, 248, 248, kBattleDecided | kBattlePending, {}},
        {now, a, b, 6, 0, -1, 0, {}},
    };
    Fill("&listsbcbattles");
    const std::string names = Named("SIDE")->LastName() + "\\" + Named("E1")->LastName() + "\\";
    // Battles of the same time come out in reverse order of entry as well. The pending battle of
    // 05:30 with a winner keeps its armies busy for an hour, until 06:30.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "06:00\\" + names + "#{IDS_SBC_DECIDING}",
                         "06:00\\" + names + "#{IDS_SBC_ONBATTLEFIED}",
                         "05:30\\" + names + "#{IDS_SBC_ALLIEDWIN} #{IDS_SBC_BUSYUNTIL}06:30",
                         "05:00\\" + names + "#{IDS_SBC_ENEMYWIN}",
                         "05:00\\" + names + "#{IDS_SBC_ALLIEDRETREAT}",
                         "05:00\\" + names + "#{IDS_SBC_BOTHRETREAT}",
                         "05:00\\" + names + "#{IDS_SBC_ENEMYRETREAT}",
                     }));
    EXPECT_EQ(values, (std::vector<std::string>{"6", "5", "4", "3", "2", "1", "0"}));
}

TEST_F(CampaignListsTest, TownsWithTheirHolders) {
    March(*Named("E1"));
    Fill("&listsbctowns");
    ASSERT_EQ(values.size(), 3u);
    // Keyed by town name, so the checks do not depend on the order of the list.
    std::map<std::string, std::string> byTown;
    for (size_t i = 0; i < values.size(); ++i)
        byTown[values[i]] = texts[i];
    EXPECT_NE(byTown["NORTH"].find("IDS_SBC_ALLIED"), std::string::npos) << byTown["NORTH"];
    EXPECT_NE(byTown["SOUTH"].find("IDS_SBC_UNOCCUPIED"), std::string::npos)
        << "a marching army holds nothing";
    EXPECT_NE(byTown["EAST"].find("IDS_SBC_UNOCCUPIED"), std::string::npos);
    Place(*Named("E1"), 4000, 6000);
    Fill("&listsbctowns");
    EXPECT_NE(texts[std::find(values.begin(), values.end(), "SOUTH") - values.begin()].find(
                  "IDS_SBC_ENEMY"),
              std::string::npos);
}

TEST_F(CampaignListsTest, UnitsOfThePlayersArmyAtTheSelectedTown) {
    // Text variable 127 carries the name of the selected town, which the list reads when it is
    // filled.
    store.SetTextByIndex(127, "SOUTH");
    Fill("&listtownunits");
    EXPECT_TRUE(texts.empty()) << "only the enemy stands there";
    store.SetTextByIndex(127, "NOWHERE");
    Fill("&listtownunits");
    EXPECT_TRUE(texts.empty());
    store.SetTextByIndex(127, "NORTH");
    Fill("&listtownunits");
    // Experience, victory points, morale, fatigue, ammunition, skill, level
    // points, men, wounded, killed, surrendered, inflicted.
    ASSERT_EQ(texts.size(), 7u);
    // Ammunition is the unit's total: 500 men with 40 rounds make 20000, and the 90 men of GUNS
    // make 3600.
    EXPECT_EQ(texts[0], "#{B1R1}\\#{B1}\\5\\0\\8\\5\\20000\\3\\0\\500\\0\\0\\0\\0");
    EXPECT_EQ(texts[6], "#{GUNS}\\#{ARTY}\\5\\0\\8\\5\\3600\\3\\0\\90\\0\\0\\0\\0");
    // Officers such as B1 and the courier RIDER get no row, though they belong to the same army.
    EXPECT_EQ(values,
              (std::vector<std::string>{"B1R1", "B1R2", "B1R3", "WAGON", "B2R1", "B2R2", "GUNS"}));
    Fill("&listother");
    EXPECT_TRUE(texts.empty());
}

} // namespace
} // namespace unittest
