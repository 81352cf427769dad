// The objective survey of the battle tick (which units count where, the
// commander each army leads with, the saturating head counts, the hold rule
// in survey frames only) and the campaign map's branch of the tick.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/battle/MapLocation.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/log/GameLog.h"
#include "tests/game/battle/TickFixture.h"
#include "tests/support/LogCount.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

namespace unittest {
namespace {

// The tests run whole frames through TheUnitList.Update and read what the frame leaves behind. In
// the first half that is the holder, head counts and hold time of one objective, which is surveyed
// only in a frame whose countdown has run out. The second half sets IsCampaignMap, so the same
// call takes the campaign branch and works on the armies, battles and lost contacts of a campaign.
// Both halves change globals that outlive a test, and their TearDown methods put these back.
constexpr int kX = 3000;
constexpr int kY = 3000;

class UnitListSurveyTest : public TickFixture {
protected:
    void SetUp() override {
        TickFixture::SetUp();
        TheUnitList.sideCount = 2;
        auto owned = std::make_unique<MapLocation>();
        // The plain pointer is taken before the owner moves into the set, and stays valid as long
        // as the set keeps the location.
        location = owned.get();
        location->active = true;
        location->army = kLocationEverybody;
        location->pose.position = FixedVec2::FromInts(kX, kY);
        location->radiusSq = FixedPos::FromInt(200 * 200);
        location->menNeeded = 1;
        // The interval and the end lie far beyond the start time of 7200, and a frame adds only
        // 36, so neither is reached during a test.
        location->interval = 1000000;
        location->end = 100000000;
        locations.locations.push_back(std::move(owned));
    }
    void TearDown() override {
        App.playerKey = OobKey{};
        TickFixture::TearDown();
    }
    // The flag makes the unit a commander, not its key. Add also gives it 100 men, but the head
    // counts expected below leave them out: 300, not 400.
    ScriptedUnit* Commander(const char* key, int x = kX, int y = kY) {
        ScriptedUnit* unit = Add(key, x, y);
        unit->commander = true;
        return unit;
    }
    ScriptedUnit* Regiment(const char* key, int men, int x = kX, int y = kY) {
        ScriptedUnit* unit = Add(key, x, y);
        unit->m_menNow = men;
        return unit;
    }
    // The next frame surveys the objectives.
    static void Survey() {
        // The fixture starts the countdown at 3600, so a frame of 36 would not survey without
        // this.
        TheUnitList.objectiveCountdown = 0;
        TheUnitList.Update(36, false);
    }
    static void SetPlayerKey(const char* key) {
        std::string text = key;
        OobKey::Parse(text, App.playerKey);
    }

    MapLocationSet locations;
    MapLocation* location = nullptr;
};

TEST_F(UnitListSurveyTest, TheLocationsArmyValueDecidesWhichUnitsCount) {
    Commander("1,1,1,1,1,0");
    Commander("2,1,1,1,1,0");
    Regiment("1,1,1,1,1,1", 300);
    Regiment("2,1,1,1,1,1", 100);
    // If these 900 men counted, army 2 would have 1000 and take the place from army 1.
    Regiment("2,1,1,1,1,2", 900, kX + 500, kY); // outside the radius
    struct Case {
        int army;
        const char* playerKey;
        int holder, holderMen, runnerUpMen;
    };
    // With everybody counted, 300 men face 100. With army 2 alone, its 100 hold the place and
    // there is no runner-up. Value 0 counts the player's own army, here army 1 with its 300.
    for (const Case& c : {Case{kLocationEverybody, "", 1, 300, 100}, Case{2, "", 2, 100, 0},
                          Case{0, "1,1,1,1,1,0", 1, 300, 0}}) {
        SetPlayerKey(c.playerKey);
        location->army = c.army;
        Survey();
        EXPECT_EQ(location->holderArmy, c.holder) << c.army;
        EXPECT_EQ(location->holderMen, c.holderMen) << c.army;
        EXPECT_EQ(location->runnerUpMen, c.runnerUpMen) << c.army;
    }
}

TEST_F(UnitListSurveyTest, EachArmyLeadsWithItsHighestCommanderUnlessAPlayerHoldsOne) {
    struct Case {
        const char* first;
        const char* second;
        const char* playerKey;
        // Valid only while the two commanders are the first units added after the roster is
        // emptied.
        int leader; // roster index
    };
    const Case cases[] = {
        {"1,1,1,1,1,0", "1,1,1,0,0,0", "", 1},            // the corps outranks the brigade
        {"1,1,1,0,0,0", "1,1,1,1,1,0", "", 0},            // a brigade does not replace it
        {"1,1,1,0,0,0", "1,1,1,1,1,0", "1,1,1,1,1,0", 1}, // the player's own replaces
        {"1,1,1,1,1,0", "1,1,1,0,0,0", "1,1,1,1,1,0", 0}, // and is not replaced
    };
    for (const Case& c : cases) {
        // Emptying the roster makes the indices start at 0 again, which the expected leader relies
        // on.
        TheUnitList.DeleteAllUnits();
        SetPlayerKey(c.playerKey);
        Commander(c.first);
        Commander(c.second);
        // Gives the army men on the spot, since its commanders do not count as such.
        Regiment("1,1,1,1,1,1", 300);
        Survey();
        EXPECT_EQ(location->holderCommander, c.leader) << c.first << " then " << c.second;
    }
}

TEST_F(UnitListSurveyTest, HeadCountsSaturateAndOnlyArmiesOneToFourCountMen) {
    Commander("1,1,1,1,1,0");
    // Together with the next 100 men the sum would pass the largest int32_t by 90. It has to stop
    // at that value, as a wrapped sum would turn negative and lose the place.
    Regiment("1,1,1,1,1,1", std::numeric_limits<int32_t>::max() - 10);
    Regiment("1,1,1,1,1,2", 100);
    // Armies 0 and 7 have men on the spot too, but the runner-up count stays 0.
    Regiment("0,1,1,1,1,1", 5000);
    Regiment("7,1,1,1,1,1", 5000);
    Survey();
    EXPECT_EQ(location->holderArmy, 1);
    EXPECT_EQ(location->holderMen, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(location->runnerUpMen, 0);
}

TEST_F(UnitListSurveyTest, ASurveyFrameHoldsInsteadOfExpiring) {
    Commander("1,1,1,1,1,0");
    Regiment("1,1,1,1,1,1", 300);
    Survey();
    ASSERT_EQ(location->holderArmy, 1);
    // A round starting value makes each step visible: 1036 after the ordinary frame and 1072 after
    // the survey. If the survey frame counted both rules, it would end at 1108.
    location->holdTime = 1000;
    TheUnitList.Update(36, false); // an ordinary frame: the expiry counts
    EXPECT_EQ(location->holdTime, 1036);
    Survey(); // the hold rule counts, the expiry does not
    EXPECT_EQ(location->holdTime, 1072);
    // The survey has reloaded the countdown, so the frames after it are ordinary ones again.
    EXPECT_EQ(TheUnitList.objectiveCountdown, 3600);
}

TEST_F(UnitListSurveyTest, WithNoObjectiveOpenTheHoldRuleIsNotAsked) {
    Commander("2,1,1,1,1,0");
    Regiment("2,1,1,1,1,1", 300);
    location->active = false;
    // Army 1 is entered as holder although only army 2 is present. Asking the hold rule could
    // change that, so an unchanged value shows it was skipped.
    location->holderArmy = 1;
    // The beginning lies far past the current time, so the frame cannot open the objective by
    // itself.
    location->begin = 100000000;
    Survey();
    EXPECT_EQ(location->holderArmy, 1);
}

class CampaignTickTest : public TickFixture {
protected:
    void SetUp() override {
        TickFixture::SetUp();
        OpenGameLog(dir.path() + "/game.log");
        IsCampaignMap = 1;
        RunningSbcCampaign = &campaign;
        TheUnitList.visibility = FixedPos::FromInt(100);
        TheUnitList.visibilitySq = FixedPos::FromInt(10000);
        own = Add("1,1,0,0,0,0", 1000, 1000);
        enemy = Add("2,1,0,0,0,0", 1000, 1150); // 75 yards
        // The two entries find their units in different ways: the first has only a key, and the
        // tick must fill in its index, while the second names the roster index directly.
        CampaignArmy byKey;
        byKey.key = own->m_key;
        campaign.armies.push_back(byKey);
        CampaignArmy byIndex;
        byIndex.unitIndex = enemy->m_id;
        campaign.armies.push_back(byIndex);
    }
    void TearDown() override {
        // The campaign is a member of the fixture, so the global pointer must be cleared before
        // the fixture goes away.
        RunningSbcCampaign = nullptr;
        IsCampaignMap = 0;
        // Closed here, while the temporary directory that holds the log still exists.
        GameLogFile.Close();
        TickFixture::TearDown();
    }
    int Battles() const { return static_cast<int>(campaign.battles.size()); }

    TempDir dir;
    SbcCampaign campaign;
    ScriptedUnit* own = nullptr;
    ScriptedUnit* enemy = nullptr;
};

TEST_F(CampaignTickTest, ArmiesMoveDrawAndMeetOnceEvenWhilePaused) {
    // The paused frame already links the armies, opens the battle and draws, but moves no one.
    TheUnitList.Update(0, true);
    EXPECT_EQ(campaign.armies[0].unitIndex, own->m_id);
    EXPECT_EQ(Battles(), 1);
    EXPECT_TRUE(own->m_enemiesSeen.Contains(*enemy));
    EXPECT_TRUE(enemy->m_targets.Contains(*own));
    EXPECT_TRUE(own->m_seen && enemy->m_seen);
    EXPECT_EQ(own->Count("move"), 0);
    TheUnitList.Update(36, false);
    // The armies are still in contact in the second frame, and that must not open a second battle.
    EXPECT_EQ(Battles(), 1);
    EXPECT_EQ(own->Count("move"), 1);
    EXPECT_EQ(enemy->Count("render"), 2);
    EXPECT_EQ(own->Count("think"), 0);
}

TEST_F(CampaignTickTest, ContactLostIsRecordedAndTheListsLetGo) {
    TheUnitList.Update(36, false);
    // At 800 units the enemy leaves m_enemiesSeen but stays in m_targets, and each side's loss is
    // recorded under its own id.
    enemy->Place(1000, 1800); // 400 yards: seen, out of contact
    TheUnitList.Update(36, false);
    EXPECT_EQ(campaign.lostContact.at(own->m_id), enemy->m_id);
    EXPECT_EQ(campaign.lostContact.at(enemy->m_id), own->m_id);
    EXPECT_FALSE(own->m_enemiesSeen.Contains(*enemy));
    EXPECT_TRUE(own->m_targets.Contains(*enemy));
    enemy->Place(1000, 5000); // 2000 yards: out of sight
    // Emptied so that the entry checked below can only come from the third frame.
    campaign.lostContact.clear();
    TheUnitList.Update(36, false);
    EXPECT_FALSE(own->m_targets.Contains(*enemy));
    EXPECT_EQ(campaign.lostContact.at(own->m_id), enemy->m_id);
    EXPECT_FALSE(own->m_seen);
}

TEST_F(CampaignTickTest, AnEntryThatNamesNoUnitIsSkipped) {
    CampaignArmy lost;
    lost.key.levels[0] = 9;
    campaign.armies.push_back(lost);
    CampaignArmy beyond;
    // The roster holds two units, so index 400 lies past its end. Neither this entry nor the
    // unknown key may keep the first two armies from meeting.
    beyond.unitIndex = 400;
    campaign.armies.push_back(beyond);
    TheUnitList.Update(36, false);
    EXPECT_EQ(campaign.armies[2].unitIndex, -1);
    EXPECT_EQ(Battles(), 1);
}

} // namespace
} // namespace unittest
