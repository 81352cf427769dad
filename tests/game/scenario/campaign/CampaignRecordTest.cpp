/*
 * Checks the campaign record's own bookkeeping: start values, names, battle selection, unit
 * records, army entries and the towns that armies hold. Unit records are made from the order of
 * battle on first request and then kept, so later requests return what was changed since. Who is
 * at a town is worked out from where the armies stand and whether they march, which is why those
 * tests move units and ask again. Battle selection is state of the campaign, and a failed
 * selection clears it.
 */
#include "game/battle/SbcCampaign.h"
#include "game/map/UnitAttributeTable.h"
#include "tests/game/scenario/campaign/CampaignFixture.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

using CampaignRecordTest = CampaignFixture;

TEST_F(CampaignRecordTest, NewRecordStartsAtSixInTheMorningWithNoHolders) {
    const SbcCampaign fresh;
    // Times are in ticks, 1296000 to the hour: six hours make 7776000, and the countdown of 648000
    // is half an hour.
    EXPECT_EQ(fresh.campaignTime, 7776000);
    EXPECT_EQ(fresh.aiCountdown, 648000);
    EXPECT_EQ(fresh.holderSides, (std::array<int32_t, 2>{-1, -1}));
    EXPECT_EQ(fresh.holdStartTimes, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(fresh.balanceFlag, 0);
    EXPECT_EQ(fresh.objectiveKind, 0);
    EXPECT_EQ(fresh.stateFlags, 0u);
}

TEST_F(CampaignRecordTest, CampExtensionIsCutOnlyAfterTheFirstCharacter) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {{"War.camp", "War"}, {".camp", ".camp"}, {"W.camp.bak", "W"}, {"War", "War"}};
    for (const auto& c : cases)
        EXPECT_EQ(SbcCampaign(c.given).name, c.kept) << c.given;
}

TEST_F(CampaignRecordTest, BattlesOfAUnitSkipClosedOnesAndClosedBattlesCannotBeSelected) {
    // Unit 9 is in both battles, once as armyB and once as armyA. The search must pass over the
    // closed one to reach the second.
    campaign->battles = {CampaignBattle{.armyA = 3, .armyB = 9, .flags = kBattleClosed},
                         CampaignBattle{.armyA = 9, .armyB = 4, .number = 1}};
    EXPECT_EQ(campaign->FindBattleOf(9), &campaign->battles[1]);
    EXPECT_EQ(campaign->FindBattleOf(3), nullptr);
    EXPECT_EQ(campaign->SelectBattle(1), &campaign->battles[1]);
    EXPECT_EQ(campaign->CurrentBattle(), &campaign->battles[1]);
    // Number 0 is the closed battle, 2 and -1 do not exist.
    for (const int32_t number : {0, 2, -1}) {
        // A valid battle is chosen again before each bad number, so the null current battle shows
        // that the failed call cleared it.
        campaign->SelectBattle(1);
        EXPECT_EQ(campaign->SelectBattle(number), nullptr) << number;
        EXPECT_EQ(campaign->CurrentBattle(), nullptr) << number;
    }
}

TEST_F(CampaignRecordTest, UnitRecordIsMadeFromItsRowOnce) {
    CampaignUnitRecord& record = campaign->UnitRecordFor("B1R1", 0x40);
    EXPECT_EQ(record[kRecMen], 500);
    // The row gives rounds per man, the record holds the unit's total: 40 for 500 men is 20000.
    EXPECT_EQ(record[kRecAmmo], 40 * 500);
    EXPECT_EQ(record[kRecFlags], 0x40);
    // Ability .. Morale levels 3,3,3,3,2,5 then the scenario's 5 and 8.
    const int levels[8] = {3, 3, 3, 3, 2, 5, 5, 8};
    // Attributes count from 1; slot 0 of both groups stays 0, as checked below.
    for (int a = 1; a <= 8; ++a) {
        EXPECT_EQ(record[static_cast<size_t>(kRecLevel + a)], levels[a - 1]) << a;
        EXPECT_EQ(record[static_cast<size_t>(kRecRaw + a)],
                  App.unitAttributes->LevelValue(a, levels[a - 1]))
            << a;
    }
    EXPECT_EQ(record[kRecRaw], 0);
    EXPECT_EQ(record[kRecLevel], 0);
    EXPECT_EQ(record[kRecSkillLevel], 3);
    record[kRecMen] = 7;
    // The second request finds the changed record and neither rebuilds it nor applies its flags
    // argument.
    EXPECT_EQ(campaign->UnitRecordFor("B1R1", 0)[kRecMen], 7);

    CampaignUnitRecord expected{};
    // An id without a row still gets a record, zero except for the flags passed in.
    expected[kRecFlags] = 0x20;
    EXPECT_EQ(campaign->UnitRecordFor("NOBODY", 0x20), expected);
}

TEST_F(CampaignRecordTest, ArmyAiDataFollowsTheArmyUnit) {
    const int32_t army = Named("SIDE")->m_id;
    campaign->SetArmyAiData(army, 77);
    // B1 has no army entry of its own here, so the value is dropped and reads back as 0.
    campaign->SetArmyAiData(Named("B1")->m_id, 5);
    EXPECT_EQ(campaign->ArmyAiData(army), 77);
    EXPECT_EQ(campaign->ArmyAiData(Named("B1")->m_id), 0);
}

TEST_F(CampaignRecordTest, ResetArmyEntryKeepsTheAiWord) {
    CampaignArmy entry{4, 99, OobKey{{1, 2, 0, 0, 0, 0}, 3}};
    entry.Reset();
    EXPECT_EQ(entry.unitIndex, -1);
    EXPECT_EQ(entry.aiData, 99);
    EXPECT_TRUE(OobKey::Equals(entry.key, OobKey{}));
}

TEST_F(CampaignRecordTest, TownsOfAnArmyExactOrWithinTwoCells) {
    CUnit& army = *Named("SIDE");
    const int32_t id = army.m_id;
    EXPECT_EQ(campaign->TownAtArmy(id, false), &Town("NORTH"));
    // 1000 yards (two cells) from the town's corner is no longer at it.
    Place(army, 4000, 3000);
    EXPECT_EQ(campaign->TownAtArmy(id, false), nullptr);
    EXPECT_EQ(campaign->TownAtArmy(id, true), &Town("NORTH"));
    Place(army, 4000, 2998);
    EXPECT_EQ(campaign->TownAtArmy(id, false), &Town("NORTH"));
    // The army has not moved, but a marching army is at no town, even for the wider search.
    March(army);
    EXPECT_EQ(campaign->TownAtArmy(id, true), nullptr);
    EXPECT_EQ(campaign->ArmyAtTown(Town("NORTH")), nullptr);
    EXPECT_EQ(campaign->TownAtArmy(-1, true), nullptr);
}

TEST_F(CampaignRecordTest, TownHolderSideTellsTheSides) {
    EXPECT_EQ(campaign->TownHolderSide(Town("NORTH")), 0);
    EXPECT_EQ(campaign->TownHolderSide(Town("SOUTH")), 1);
    EXPECT_EQ(campaign->TownHolderSide(Town("EAST")), -1);
    // Without a player side the enemy's town reads as side 0 instead of 1.
    App.playerKey.levels[0] = 0;
    EXPECT_EQ(campaign->TownHolderSide(Town("SOUTH")), 0);
    // Off the campaign map even the empty town reads 0, so -1 can be expected on the campaign map
    // alone.
    IsCampaignMap = 0;
    EXPECT_EQ(campaign->TownHolderSide(Town("EAST")), 0);
}

} // namespace
} // namespace unittest
