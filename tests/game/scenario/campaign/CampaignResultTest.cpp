/*
 * Follows a battle from its order of battle to its result and back into the campaign's rows. The
 * battle between SIDE and E1 is selected during setup, because the result goes to the selected
 * battle. Recording a result sets the battle's flags, then gathers men, ammunition, experience and
 * losses from the units on the map into the records, and shares out wagon ammunition.
 * ApplyRecordsToOob later writes those records into the rows, and BuildBattleOob collects the rows
 * of both armies for a battle. Tests change the map units before recording, or the records before
 * writing rows.
 */
#include "game/map/UnitAttributeTable.h"
#include "game/scenario/OobRows.h"
#include "tests/game/scenario/campaign/CampaignFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace unittest {
namespace {

class CampaignResultTest : public CampaignFixture {
protected:
    void SetUp() override {
        CampaignFixture::SetUp();
        campaign->battles.push_back(
            CampaignBattle{.armyA = Named("SIDE")->m_id, .armyB = Named("E1")->m_id});
        campaign->SelectBattle(0);
    }
    CampaignUnitRecord& Record(const std::string& name) { return campaign->UnitRecordFor(name, 0); }
    std::string Row(const std::string& id) {
        return campaign->Oob()->rows[static_cast<size_t>(campaign->Oob()->RowIndexOfId(id))];
    }
    static std::vector<std::string> Ids(const OrderOfBattle& store) {
        std::vector<std::string> ids;
        for (const std::string& row : store.rows)
            ids.push_back(RowField(row, 7));
        return ids;
    }
};

TEST_F(CampaignResultTest, ResultBitsFollowTheWinnerOnce) {
    const struct {
        int32_t winner;
        uint32_t flag;
    } cases[] = {{1, kBattleWon}, {2, kBattleLost}, {0, kBattleDrawn}};
    for (const auto& c : cases) {
        // Set back for each case, as a battle that already has a result would ignore the next
        // winner. The pending flag must survive beside the result.
        campaign->battles[0].flags = kBattlePending;
        CurrentGameTime = 9000000;
        campaign->RecordBattleResult(c.winner);
        EXPECT_EQ(campaign->battles[0].flags, kBattlePending | c.flag) << c.winner;
        EXPECT_EQ(campaign->battles[0].time, 9000000);
    }
    const std::string settled = Dump(*campaign);
    CurrentGameTime = 9999999;
    campaign->RecordBattleResult(1);
    EXPECT_EQ(Dump(*campaign), settled) << "a battle with a result is left alone";
    // There is no battle 5, so nothing is selected and the result has nowhere to go.
    campaign->SelectBattle(5);
    campaign->RecordBattleResult(1);
    EXPECT_EQ(Dump(*campaign), settled);
}

TEST_F(CampaignResultTest, SplitUnitsAddUpUnderTheirParentsName) {
    CUnit& regiment = *Named("B1R1");
    regiment.m_menNow = 300;
    regiment.m_menTransferred = 20;
    regiment.m_ammo = 900;
    regiment.m_attrLevel[kAttrExperience] = 4;
    auto part = std::make_unique<CUnit>();
    // This flag marks a part split off from another unit, and m_primaryId names the parent whose
    // record takes its men and ammunition.
    part->m_flags = 0x2000;
    part->m_primaryId = regiment.m_id;
    part->m_menNow = 150;
    part->m_ammo = 70;
    part->m_attrLevel.assign(11, 9);
    part->m_attrValue.assign(11, 0);
    TheUnitList.AddUnit(std::move(part));
    auto orphan = std::make_unique<CUnit>();
    // A part without a parent: it must leave no record, neither under its own name nor under an
    // empty one.
    orphan->m_flags = 0x2000;
    orphan->m_idName = "ORPHAN";
    TheUnitList.AddUnit(std::move(orphan));
    // An empty wagon keeps the resupply after the battle from changing the ammunition total
    // checked below.
    Named("WAGON")->m_ammo = 0;
    campaign->RecordBattleResult(1);
    const CampaignUnitRecord& record = Record("B1R1");
    // The parent's 300 and 20 transferred men and the part's 150 make 470; ammunition is 900 and
    // 70. The experience is the parent's 4, not the part's 9.
    EXPECT_EQ(record[kRecMen], 470);
    EXPECT_EQ(record[kRecAmmo], 970);
    EXPECT_EQ(record[kRecExperienceAtBattle], 4);
    EXPECT_EQ(record[kRecFlags], kRecFought | kRecCombat);
    EXPECT_EQ(campaign->UnitRecords().count("ORPHAN"), 0u);
    EXPECT_EQ(campaign->UnitRecords().count(""), 0u);
}

TEST_F(CampaignResultTest, SurrenderedUnitsKeepNoMen) {
    CUnit& regiment = *Named("B1R2");
    // Marks the regiment as surrendered, so its 200 men move from the men to the surrendered
    // count.
    regiment.m_unitFlags |= 0x01;
    regiment.m_menNow = 200;
    campaign->RecordBattleResult(2);
    EXPECT_EQ(Record("B1R2")[kRecMen], 0);
    EXPECT_EQ(Record("B1R2")[kRecSurrendered], 200);
    EXPECT_EQ(Record("B1")[kRecFlags] & kRecTypeMask, kRecOfficer);
    EXPECT_EQ(Record("WAGON")[kRecFlags] & kRecTypeMask, kRecWagon);
    EXPECT_EQ(Record("RIDER")[kRecFlags] & kRecTypeMask, kRecCourier);
}

TEST_F(CampaignResultTest, RisingAnExperienceLevelEarnsALevelPoint) {
    const UnitAttributeTable& table = *App.unitAttributes;
    for (const char* name : {"B1R1", "B1R3"}) {
        CUnit& unit = *Named(name);
        unit.m_attrLevel[kAttrExperience] = 2;
        // Two points below the top of level 2. Three steps end one point above it, in level 3, and
        // rising a level earns the point. B1R3 has no kills or points and stays in level 2.
        unit.m_attrValue[kAttrExperience] = static_cast<int16_t>(table.LevelValue(6, 2) - 2);
        Record(name)[kRecRaw + kAttrExperience] = 0;
    }
    // Kills, more kills than losses and points: three steps of Experience.
    Named("B1R1")->m_kills = 5;
    Named("B1R1")->m_points = 1.5f;
    campaign->RecordBattleResult(2);
    EXPECT_EQ(Record("B1R1")[kRecLevelPoints], 1);
    EXPECT_EQ(Record("B1R1")[kRecLevel + kAttrExperience], 3);
    // The fraction of the 1.5 points is dropped.
    EXPECT_EQ(Record("B1R1")[kRecVictoryPoints], 1);
    EXPECT_EQ(Record("B1R1")[kRecRaw + 1], Named("B1R1")->m_attrValue[1] + 3);
    EXPECT_EQ(Record("B1R3")[kRecLevelPoints], 0);
    EXPECT_EQ(Record("B1R3")[kRecLevel + kAttrExperience], 2);
}

TEST_F(CampaignResultTest, ResupplyTopsUpFromTheFullestWagon) {
    Named("B1R1")->m_menNow = 100;
    Named("B1R1")->m_ammo = 1000;
    // All 2000 rounds go to the regiment with 1000 for its 100 men, which is still short of 40 a
    // man. The wagon is then empty, so the units after it keep what they had.
    Named("WAGON")->m_ammo = 2000;
    Named("GUNS")->m_ammo = 300;
    campaign->RecordBattleResult(1);
    EXPECT_EQ(Record("B1R1")[kRecAmmo], 3000) << "the wagon's 2000 rounds";
    EXPECT_EQ(Record("WAGON")[kRecAmmo], 0);
    EXPECT_EQ(Record("B1R2")[kRecAmmo], Named("B1R2")->m_ammo) << "nothing left for it";
    EXPECT_EQ(Record("GUNS")[kRecAmmo], 300);
}

TEST_F(CampaignResultTest, RecordsRewriteTheirRows) {
    CampaignUnitRecord& command = Record("B1");
    // An officer's row shows 1 man whatever the record says, while ammunition is still shared over
    // the recorded 10 men: 55 rounds give 5 each.
    command[kRecFlags] = kRecOfficer;
    command[kRecMen] = 10;
    command[kRecAmmo] = 55;
    for (int a = 1; a <= 6; ++a)
        command[static_cast<size_t>(kRecLevel + a)] = a + 3;
    CampaignUnitRecord& regiment = Record("B1R1");
    regiment[kRecFlags] = 0;
    regiment[kRecMen] = 480;
    // The row holds rounds per man, so the odd 5 rounds are lost in the division and 37 is
    // written.
    regiment[kRecAmmo] = 480 * 37 + 5;
    // For a regiment the row takes attributes 6 to 8 and the eight skills; the five fields before
    // them stay blank. An officer's row takes attributes 1 to 6.
    regiment[kRecLevel + 6] = 2;
    regiment[kRecLevel + 7] = 3;
    regiment[kRecLevel + 8] = 4;
    for (int s = 0; s < 8; ++s)
        regiment[static_cast<size_t>(kRecSkillLevel + s)] = s + 1;
    Record("B1R2")[kRecMen] = 0;
    // Kept for comparison, since rounds per man cannot be worked out for a unit without men; its
    // ammunition field must stay as it was while the men become 0.
    const std::string emptyBefore = Row("B1R2");
    campaign->ApplyRecordsToOob();
    EXPECT_EQ(Row("B1"), "1,1,1,1,1,0,,B1,B1,n2,BRIGADEHQ,(1-2),Smoothbore,5,0,1,3000,3000,"
                         "FLAG_SIDE1,,Headquarters Staff,1,4,5,6,7,8,9,");
    EXPECT_EQ(Row("B1R1"), "1,1,1,1,1,1,,B1R1,B1R1,n2,LINEINF,(1-2),Smoothbore,37,0,1,2800,3200,"
                           "FLAG_SIDE1,,Line,480,,,,,,2,3,4,1,2,3,4,5,6,7,8,");
    EXPECT_EQ(regiment[kRecFlags], kRecCombat);
    EXPECT_EQ(RowField(Row("B1R2"), 14), RowField(emptyBefore, 14)) << "no men: ammunition kept";
    EXPECT_EQ(RowField(Row("B1R2"), 22), "0");
}

TEST_F(CampaignResultTest, BattleOrderOfBattleHoldsBothArmiesOnce) {
    App.mainFormation = "Wedge";
    // A single man is too few to take the field, so the regiment must be left out of the list.
    Record("B1R2")[kRecMen] = 1;
    OrderOfBattle store;
    const int32_t playerRows = campaign->BuildBattleOob(campaign->battles[0], store);
    const std::vector<std::string> ids = Ids(store);
    EXPECT_EQ(ids.front(), "SIDE");
    EXPECT_EQ(ids.back(), "E1");
    // The result counts the rows of the player's army, which come first; the one row after them is
    // E1.
    EXPECT_EQ(playerRows, static_cast<int32_t>(ids.size()) - 1);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "B1R2"), 0) << "under two men";
    for (const char* id : {"B1R1", "WAGON", "GUNS", "RIDER", "B2R2", "DIV"})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
    // Master form: the link field is gone and the brigade takes the formation.
    const std::string& division =
        store.rows[static_cast<size_t>(std::find(ids.begin(), ids.end(), "DIV") - ids.begin())];
    EXPECT_EQ(RowField(division, 7), "DIV");
    EXPECT_EQ(RowField(division, 20), "Wedge");
    EXPECT_EQ(campaign->battles[0].flags, 0u);
}

TEST_F(CampaignResultTest, TownBattlesOfMoreThanAHundredRowsMoveIntoTheOpen) {
    OrderOfBattle probe;
    // Measures how many rows the two armies add. The call stands before the comma so that the size
    // is read after the rows are in.
    const size_t own = static_cast<size_t>(
        (campaign->BuildBattleOob(campaign->battles[0], probe), probe.rows.size()));
    for (const size_t total : {size_t{100}, size_t{101}}) {
        CampaignBattle& battle = campaign->battles[0];
        battle.flags = kBattleTownA;
        OrderOfBattle store;
        // Filler rows bring the list to exactly the wanted total, because the armies are added to
        // what is already there. At 100 rows the battle stays at the town, at 101 it moves.
        store.rows.assign(total - own, "9,0,0,0,0,0,,X,X");
        campaign->BuildBattleOob(battle, store);
        ASSERT_EQ(store.rows.size(), total);
        if (total == 100)
            EXPECT_EQ(battle.flags, kBattleTownA);
        else
            EXPECT_TRUE(battle.flags == kBattleOpenField || battle.flags == kBattleOpenField2)
                << battle.flags;
    }
}

TEST_F(CampaignResultTest, AttackSettingByKind) {
    const struct {
        uint32_t flags;
        int32_t setting;
    } cases[] = {{kBattleOpenField2, 4}, {kBattleOpenField2 | kBattleTownA, 4},
                 {kBattleTownA, 2},      {kBattleTownB, 1},
                 {kBattleOpenField, 3},  {0, 3}};
    for (const auto& c : cases) {
        campaign->battles[0].flags = c.flags;
        EXPECT_EQ(campaign->battles[0].AttackSetting(), c.setting) << c.flags;
    }
}

} // namespace
} // namespace unittest
