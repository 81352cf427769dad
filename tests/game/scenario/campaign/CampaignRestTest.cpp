/*
 * Checks how units tire on the march and recover in towns, and how officers are detached, attached
 * and units trained. RestStep advances a rest clock in the unit's record, and effects come when
 * that clock crosses hour or day marks, not in proportion to the ticks passed. Tests therefore set
 * the clock just before a mark and take a small step over it. Marching, arriving in a town and
 * open battles restart the clock, so a first short rest is often needed to get a unit into the
 * resting state. Training depends on the same clock.
 */
#include "game/foundation/text/GameTime.h"
#include "game/map/UnitAttributeTable.h"
#include "game/scenario/OobRows.h"
#include "tests/game/scenario/campaign/CampaignFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace unittest {
namespace {

class CampaignRestTest : public CampaignFixture {
protected:
    void SetUp() override {
        CampaignFixture::SetUp();
        CampaignTown& north = Town("NORTH");
        north.fatigueRecovery = 50;
        north.moraleRecovery = 10;
        north.woundedRecovery = 20;
        north.trainingSkill = 2;
        // A level far beyond the table gives the highest value there is, which serves as the fully
        // rested or highest morale mark.
        topFatigue = App.unitAttributes->LevelValue(kAttrFatigue, 100000);
        topMorale = App.unitAttributes->LevelValue(kAttrMorale, 100000);
    }
    CampaignUnitRecord& Record(const std::string& name = "B1R1") {
        // Returns the campaign's stored record by reference, so tests can write to it between
        // steps.
        return campaign->UnitRecordFor(name, 0);
    }
    void Rest(int32_t ticks, int steps = 1, bool forced = false) {
        // Separate steps matter: marks are crossed by the clock's sum over several calls, not
        // within one call alone.
        for (int i = 0; i < steps; ++i)
            campaign->RestStep(*Named("SIDE"), ticks, forced);
    }
    int32_t& Fatigue(const std::string& name = "B1R1") {
        // Despite the name a high value means fresh: marching lowers it towards 0 and rest raises
        // it.
        return Record(name)[kRecRaw + kAttrFatigue];
    }
    int32_t& Morale() { return Record()[kRecRaw + kAttrMorale]; }

    int32_t topFatigue = 0;
    int32_t topMorale = 0;
};

TEST_F(CampaignRestTest, MarchingTiresOncePerHourMarkDownToZero) {
    March(*Named("SIDE"));
    Fatigue() = 100;
    Fatigue("B2R1") = 10;
    // Seven half hours are three and a half hours and cross three hour marks, 17 points each: 100
    // becomes 49. The unit that began at 10 stops at 0.
    Rest(kTicksPerHour / 2, 7);
    EXPECT_EQ(Fatigue(), 100 - 3 * 17);
    // The level is brought into line with the raw value after it changes.
    EXPECT_EQ(Record()[kRecLevel + kAttrFatigue], App.unitAttributes->LevelOf(kAttrFatigue, 49));
    EXPECT_EQ(Fatigue("B2R1"), 0);
    EXPECT_EQ(Record("WAGON")[kRecRestClock], 7 * kTicksPerHour / 2) << "companies of the regiment";
    EXPECT_EQ(Record("B1")[kRecRestClock], 0) << "the regiment's own row is not among its rows";
}

TEST_F(CampaignRestTest, ArrivingAtATownStartsAFreshRestClock) {
    const int32_t start = topFatigue / 4;
    March(*Named("SIDE"));
    // The extra 17 are used up by the one hour mark in the hour and a half of marching, which
    // brings the value to exactly start.
    Fatigue() = start + 17;
    Rest(kTicksPerHour * 3 / 2);
    Place(*Named("SIDE"), 4000, 1000);
    Rest(kTicksPerHour);
    EXPECT_EQ(Fatigue(), start) << "no recovery one hour after arriving";
    EXPECT_TRUE(Record()[kRecFlags] & kRecResting);
    Rest(kTicksPerHour);
    // The second hour in town adds the town's 50 percent of the unit's current value. The clock
    // reads two hours, so the hour and a half on the march was not carried over.
    EXPECT_EQ(Fatigue(), start + start / 2);
    EXPECT_EQ(Record()[kRecRestClock], 2 * kTicksPerHour);
    March(*Named("SIDE"));
    Rest(10);
    EXPECT_FALSE(Record()[kRecFlags] & kRecResting);
    EXPECT_EQ(Record()[kRecRestClock], 0);
}

TEST_F(CampaignRestTest, TheNightRestsFullyAndRaisesMoraleOnce) {
    // Puts the unit into the resting state first, so that the clock values set below are not
    // discarded as those of a new arrival.
    Rest(1);
    Fatigue() = 1;
    Morale() = topMorale / 2;
    Record()[kRecWounded] = 50;
    Record()[kRecRestClock] = 0;
    campaign->RestOvernight();
    EXPECT_EQ(Fatigue(), topFatigue);
    // Morale gains the town's 10 percent one time for the whole night, not for each hour of it.
    EXPECT_EQ(Morale(), topMorale / 2 + topMorale / 2 * 10 / 100);
    EXPECT_EQ(Record()[kRecWounded], 50) << "no day mark passed";
    // Healing waits for a day mark. From 0 the night does not reach one, from 20 hours it does,
    // and 20 percent of 50 wounded return to the ranks.
    Record()[kRecRestClock] = 20 * kTicksPerHour;
    const int32_t men = Record()[kRecMen];
    campaign->RestOvernight();
    EXPECT_EQ(Record()[kRecWounded], 40);
    EXPECT_EQ(Record()[kRecMen], men + 10);
    Place(*Named("SIDE"), 8000, 8000);
    Record()[kRecRestClock] = 20 * kTicksPerHour;
    campaign->RestOvernight();
    EXPECT_EQ(Record()[kRecWounded], 40) << "away from towns";
}

TEST_F(CampaignRestTest, WoundedHealByTheTownsPercentAtLeastOneMan) {
    const struct {
        int32_t wounded;
        int32_t percent;
        int32_t healed;
    } cases[] = {{10, 20, 2}, {50, 20, 10}, {20, 20, 4}, {21, 20, 4},
                 {1, 20, 1},  {3, 0, 0},    {5, 150, 5}, {0, 20, 0}};
    Rest(1);
    for (const auto& c : cases) {
        Town("NORTH").woundedRecovery = c.percent;
        Record()[kRecWounded] = c.wounded;
        Record()[kRecMen] = 100;
        // One tick before the day mark, so the step of a single tick crosses it.
        Record()[kRecRestClock] = kTicksPerDay - 1;
        Rest(1);
        EXPECT_EQ(Record()[kRecWounded], c.wounded - c.healed) << c.wounded << " at " << c.percent;
        EXPECT_EQ(Record()[kRecMen], 100 + c.healed) << c.wounded << " at " << c.percent;
    }
}

TEST_F(CampaignRestTest, LongRestsKeepTheClockInRangeAndInPhase) {
    Rest(1);
    Record()[kRecRestClock] = 60 * kTicksPerDay - kTicksPerHour;
    Record()[kRecWounded] = 100;
    Town("NORTH").woundedRecovery = 1;
    Rest(2 * kTicksPerHour);
    // The sum would be 60 days and one hour; a whole day is taken off, which keeps the hour of the
    // day. A 32-bit tick count holds about 69 days, so the clock cannot be left to grow.
    EXPECT_EQ(Record()[kRecRestClock], 59 * kTicksPerDay + kTicksPerHour);
    EXPECT_EQ(Record()[kRecWounded], 99);
    Rest(std::numeric_limits<int32_t>::max(), 3);
    EXPECT_LE(Record()[kRecRestClock], 60 * kTicksPerDay);
    // Worked out in 64 bits, since three such steps overflow 32. The clock must agree with this
    // sum in its position within the day.
    const int64_t unbounded = int64_t{59} * kTicksPerDay + kTicksPerHour +
                              3 * int64_t{std::numeric_limits<int32_t>::max()};
    EXPECT_EQ(Record()[kRecRestClock] % kTicksPerDay, unbounded % kTicksPerDay);
    // One man for each of the three steps: a step heals once, however many days it spans.
    EXPECT_EQ(Record()[kRecWounded], 96);
}

TEST_F(CampaignRestTest, BattlesStopTheRest) {
    Rest(kTicksPerHour);
    // No flags are set, so the battle is open; that alone ends the rest, although the army has not
    // left its town.
    campaign->battles.push_back(CampaignBattle{.armyA = Named("SIDE")->m_id, .armyB = 0});
    Rest(kTicksPerHour);
    EXPECT_FALSE(Record()[kRecFlags] & kRecResting);
    EXPECT_EQ(Record()[kRecRestClock], 0);
}

TEST_F(CampaignRestTest, OfficersAttachWithinAHundredYards) {
    CUnit& brigade = *Named("B1");
    ASSERT_TRUE(campaign->DetachOfficer(brigade.m_id, true));
    EXPECT_TRUE(brigade.m_unitFlags & kUnitDetached);
    ASSERT_EQ(campaign->armies.size(), 3u);
    EXPECT_EQ(campaign->armies[2].unitIndex, brigade.m_id);
    EXPECT_EQ(campaign->attachedSet.count(brigade.m_id), 1u);
    // Units under the brigade now answer to it as their army, not to SIDE.
    EXPECT_EQ(campaign->ArmyOfUnit("B1R1"), &brigade);
    // Two position units make a yard, so 201 is just over a hundred yards and 200 is still near
    // enough.
    Place(brigade, 4000, 1000 + 201);
    EXPECT_FALSE(campaign->AttachOfficer(brigade.m_id));
    EXPECT_EQ(Message(), "#{IDS_SBC_OFF_TOO_FAR}");
    EXPECT_EQ(campaign->armies.size(), 3u);
    Place(brigade, 4000, 1000 + 200);
    EXPECT_TRUE(campaign->AttachOfficer(brigade.m_id));
    EXPECT_FALSE(brigade.m_unitFlags & kUnitDetached);
    EXPECT_EQ(campaign->armies.size(), 2u);
    // Clears the last message, so the next one can come only from the call that follows.
    Forget();
    EXPECT_FALSE(campaign->AttachOfficer(brigade.m_id));
    EXPECT_EQ(Message(), "#{IDS_SBC_OFF_ALREADY_ATTACHED}");
}

TEST_F(CampaignRestTest, ArmyCommandersCannotBeDetached) {
    CUnit& side = *Named("SIDE");
    EXPECT_FALSE(campaign->DetachOfficer(side.m_id, true));
    EXPECT_EQ(Message(), "#{IDS_SBC_OFF_ALREADY_DETACHED}");
    Forget();
    // With false as the second argument the refusal is the same but shows no message.
    EXPECT_FALSE(campaign->DetachOfficer(side.m_id, false));
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(campaign->armies.size(), 2u);
    EXPECT_FALSE(side.m_unitFlags & kUnitDetached);
    EXPECT_EQ(campaign->ArmyOfUnit("B1R1"), &side);
    EXPECT_EQ(campaign->ArmyOfUnit("E1"), nullptr);
}

TEST_F(CampaignRestTest, BrokenChainsEndTheWalks) {
    CUnit& division = *Named("DIV");
    CUnit& brigade = *Named("B1");
    CUnit* corps = division.m_superior;
    // The brigade's superior is the division, so this closes a loop. Walks up the chain must
    // notice it and stop, returning no army, refusing to attach, and still building a finite
    // battle list.
    division.m_superior = &brigade;
    EXPECT_EQ(campaign->ArmyOfUnit("B1R1"), nullptr);
    brigade.m_unitFlags |= kUnitDetached;
    EXPECT_FALSE(campaign->AttachOfficer(brigade.m_id));
    campaign->battles.push_back(CampaignBattle{.armyA = brigade.m_id, .armyB = Named("E1")->m_id});
    OrderOfBattle store;
    campaign->BuildBattleOob(campaign->battles[0], store);
    EXPECT_EQ(RowField(store.rows.front(), 7), "DIV");
    EXPECT_EQ(RowField(store.rows.back(), 7), "E1");
    // The link is put back so that the loop does not outlive the test body.
    division.m_superior = corps;
}

TEST_F(CampaignRestTest, TrainingNeedsTheTownAPointAndADaysRest) {
    CampaignUnitRecord& record = Record();
    // Skill 2 is the one the town trains, as set up for NORTH.
    const int32_t skill = record[kRecSkillLevel + 2];
    Place(*Named("SIDE"), 8000, 8000);
    campaign->TrainUnit("B1R1");
    EXPECT_EQ(Message(), "#{IDS_SBC_Unit_Not_In_Town}");
    Place(*Named("SIDE"), 4000, 1000);
    campaign->TrainUnit("B1R1");
    EXPECT_EQ(Message(), "#{IDS_SBC_Unit_Has_No_Level_Pts}");
    record[kRecLevelPoints] = 2;
    // The conditions are met one at a time: place, then level point, then a full day's rest, which
    // this step misses by one tick.
    Rest(kTicksPerDay - 1);
    campaign->TrainUnit("B1R1");
    EXPECT_EQ(Message(), "#{IDS_SBC_Unit_Has_Not_Rested}");
    Rest(1);
    Forget();
    campaign->TrainUnit("B1R1");
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(record[kRecSkillLevel + 2], skill + 1);
    EXPECT_EQ(record[kRecLevelPoints], 1);
}

} // namespace
} // namespace unittest
