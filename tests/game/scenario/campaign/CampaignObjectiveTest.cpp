/*
 * Runs the campaign's objective check at chosen clock times and reads the outcome from the decided
 * flag, the text variables and the layouts opened. A test sets up an objective kind, moves armies
 * onto or off towns, then calls CheckAt, which sets the global clock before checking. Holding
 * objectives need at least two checks, since the first one notes the holder and the start time
 * that later ones are measured against. Majority and destruction are settled within a single
 * check. A last test holds the shipped language file to the values that the campaign formats into
 * its texts.
 */
#include "game/app/shared/PanelVariables.h"
#include "game/foundation/text/GameTime.h"
#include "game/foundation/text/PrintfCheck.h"
#include "tests/game/scenario/campaign/CampaignFixture.h"
#include "tests/support/TestLanguage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace unittest {
namespace {

// Well above zero, so a real hold start cannot be mistaken for the 0 that holdStartTimes has while
// nobody holds the town.
constexpr int32_t kDay2At10 = 2 * kTicksPerDay + 10 * kTicksPerHour;

class CampaignObjectiveTest : public CampaignFixture {
protected:
    void SetUp() override {
        CampaignFixture::SetUp();
        // With this flag set, a check leaves the start towns and strengths as they are, so tests
        // can put in their own. The first-check test clears it to see them taken.
        campaign->stateFlags = kSbcAiStarted;
        // These texts replace the real ones with short formats that are easy to compare. The one
        // for taking a town has too few places for its values on purpose, which the last fixture
        // test relies on.
        language = std::make_unique<TestLanguage>(
            std::initializer_list<std::pair<const char*, const char*>>{
                {"IDS_SBC_CAMP_WON", "Won"},
                {"IDS_SBC_CAMP_LOST", "Lost"},
                {"NORTH", "North"},
                {"SOUTH", "South"},
                {"IDS_SBC_Destroy_Enemy_Res", "%d/%d %d%%\\n%d/%d %d%%"},
                {"IDS_SBC_Take_One_Town_Res", "%s %d"},
                {"IDS_SBC_Take_Enemy_Start_Town_Res", "%s|%s|%s\\n%s|%s|%s"},
                {"IDS_SBC_Take_Enemy_Start_Town", "Start towns"}});
    }
    void TearDown() override {
        // Released in reverse order of creation, before the base fixture it was set up on goes
        // away.
        language.reset();
        CampaignFixture::TearDown();
    }
    // A fresh fixture for the next case of a test.
    void Restart() {
        // Whatever a case has set is lost here, so the objective kind, strengths and placings must
        // be set again after a restart.
        TearDown();
        SetUp();
    }
    void CheckAt(int32_t time) {
        CurrentGameTime = time;
        campaign->CheckObjective();
    }
    std::string Progress() const { return store.ResolveText("$sbcobjvals"); }
    std::unique_ptr<TestLanguage> language;
    bool Decided() const { return (campaign->stateFlags & kSbcDecided) != 0; }
    // Counts how often the end screen was opened, which tells a campaign that ended once from one
    // that is announced again at a later check.
    int Ends() const {
        return static_cast<int>(
            std::count(screens.layouts.begin(), screens.layouts.end(), "SBCEnd"));
    }
    // Another army of the player's side standing at the town.
    void AddArmyAt(const char* unitName, const std::string& town) {
        CUnit& unit = *Named(unitName);
        const CampaignTown& t = Town(town);
        // A town cell is 1000 position units wide, so a town in cell 4,1 puts the army at
        // 4000,1000.
        Place(unit, t.cellX * 1000, t.cellY * 1000);
        campaign->armies.push_back(CampaignArmy{unit.m_id, 0, unit.m_key});
    }
};

TEST_F(CampaignObjectiveTest, FirstCheckTakesStartTownsAndStrengths) {
    campaign->stateFlags = 0;
    campaign->objectiveKind = 1;
    CheckAt(kDay2At10);
    EXPECT_EQ(campaign->startTownNames[0], "NORTH");
    EXPECT_EQ(campaign->startTownNames[1], "SOUTH");
    EXPECT_EQ(campaign->startStrengths[0], Hq("SIDE")->m_headCount);
    // The enemy's 400 are the men of E1 alone, while the player's strength is the head count kept
    // at the headquarters of SIDE.
    EXPECT_EQ(campaign->startStrengths[1], 400);
}

TEST_F(CampaignObjectiveTest, HoldingTheObjectiveTownForADayWinsOnce) {
    campaign->objectiveTown = "NORTH";
    CheckAt(kDay2At10);
    EXPECT_EQ(campaign->holderSides[0], 0);
    EXPECT_EQ(campaign->holdStartTimes[0], kDay2At10);
    // One tick short of a full day must not decide anything; the check at exactly one day does.
    CheckAt(kDay2At10 + kTicksPerDay - 1);
    EXPECT_FALSE(Decided());
    EXPECT_EQ(campaign->ObjectiveHoldTicks(Town("NORTH")), kTicksPerDay - 1);
    EXPECT_EQ(campaign->ObjectiveHoldTicks(Town("SOUTH")), 0);
    CheckAt(kDay2At10 + kTicksPerDay);
    EXPECT_TRUE(Decided());
    EXPECT_EQ(store.GetTextByIndex(kVarSbccampover), "Won");
    EXPECT_EQ(Ends(), 1);
    // Emptied so that a later check writing progress would show. Once the campaign is decided, a
    // check neither refills this text nor opens the end screen again.
    store.SetText("$sbcobjvals", "");
    CheckAt(kDay2At10 + 2 * kTicksPerDay);
    EXPECT_EQ(Ends(), 1);
    EXPECT_EQ(Progress(), "");
    // Off the campaign map the hold time reads 0, even for a town that has been held for days.
    IsCampaignMap = 0;
    EXPECT_EQ(campaign->ObjectiveHoldTicks(Town("NORTH")), 0);
}

TEST_F(CampaignObjectiveTest, ANewHolderRestartsTheClock) {
    campaign->objectiveTown = "NORTH";
    CheckAt(kDay2At10);
    // Far from the towns, so the objective is left without a holder: the side goes back to -1 and
    // the start time to 0.
    Place(*Named("SIDE"), 8000, 8000);
    CheckAt(kDay2At10 + 100);
    EXPECT_EQ(campaign->holderSides[0], -1);
    EXPECT_EQ(campaign->holdStartTimes[0], 0);
    Place(*Named("E1"), 4000, 1000);
    CheckAt(kDay2At10 + 200);
    EXPECT_EQ(campaign->holderSides[0], 1);
    EXPECT_EQ(campaign->holdStartTimes[0], kDay2At10 + 200);
    // The day counts from the enemy's arrival at +200, not from the first check.
    CheckAt(kDay2At10 + 200 + kTicksPerDay);
    EXPECT_EQ(store.GetTextByIndex(kVarSbccampover), "Lost");
}

TEST_F(CampaignObjectiveTest, MajorityNeedsMoreThanHalfTheTowns) {
    const struct {
        int towns;
        int held;
        // Exactly half is not enough: 4 of 8 towns fails and 5 wins, while of 7 towns 4 wins and 3
        // fails.
        bool won;
    } cases[] = {{7, 4, true}, {7, 3, false}, {8, 4, false}, {8, 5, true}};
    const char* units[] = {"B1", "B2", "ARTY", "DIV"};
    for (const auto& c : cases) {
        Restart();
        campaign->objectiveKind = 1;
        // Cells more than two cells away from the armies and each other.
        const int cells[][2] = {{0, 0}, {0, 3}, {7, 0}, {1, 7}, {7, 7}};
        // The fixture brings three towns, so the added ones are numbered from T3; eight towns use
        // up the five cells listed above.
        for (int i = 3; i < c.towns; ++i)
            AddTown("T" + std::to_string(i), cells[i - 3][0], cells[i - 3][1]);
        // Built after the last town is added and before armies are placed and the check runs, so
        // that the index covers the new towns.
        TheUnitList.mapDecor->townIndex->Build();
        // Army 0 holds NORTH; the others take the added towns.
        for (int i = 0; i + 1 < c.held; ++i)
            AddArmyAt(units[i], "T" + std::to_string(3 + i));
        CheckAt(kDay2At10);
        EXPECT_EQ(Decided(), c.won) << c.towns << " towns, " << c.held << " held";
    }
}

TEST_F(CampaignObjectiveTest, DestroyingTheEnemyComparesWithHalfTheStart) {
    campaign->objectiveKind = 2;
    const int32_t armyMen = Hq("SIDE")->m_headCount;
    // The enemy's start is set to twice the 400 men of E1, which puts it exactly at half. One man
    // fewer, 399 of 800, is below half and decides the campaign.
    campaign->startStrengths = {armyMen, 800};
    CheckAt(kDay2At10);
    EXPECT_FALSE(Decided()) << "400 of 800 is not below half";
    EXPECT_EQ(Progress(),
              std::to_string(armyMen) + "/" + std::to_string(armyMen) + " 100%\n400/800 50%");
    Named("E1")->m_menNow = 399;
    CheckAt(kDay2At10);
    EXPECT_EQ(store.GetTextByIndex(kVarSbccampover), "Won");

    Restart();
    campaign->objectiveKind = 2;
    // The player's 1 of 50 is below half, so that side loses. The enemy's 0 of 0 is not below half
    // and prints as 0% without a division by zero.
    campaign->startStrengths = {50, 0};
    Hq("SIDE")->m_headCount = 1;
    Named("E1")->m_menNow = 0;
    CheckAt(kDay2At10);
    EXPECT_EQ(Progress(), "1/50 1%\n0/0 0%");
    EXPECT_EQ(store.GetTextByIndex(kVarSbccampover), "Lost")
        << "the player's side lost; a start of 0 decides nothing";
}

TEST_F(CampaignObjectiveTest, EnemyInThePlayersStartTownForADayWins) {
    campaign->objectiveKind = 3;
    campaign->startTownNames = {"NORTH", "SOUTH"};
    Place(*Named("E1"), 4000, 1000);
    Place(*Named("SIDE"), 8000, 8000);
    CheckAt(kDay2At10);
    // Slot 0 stands for the player's start town and reads 0, although the army in it is of side 1,
    // so with this objective the value is not the side found there. SOUTH was left empty and stays
    // at -1.
    EXPECT_EQ(campaign->holderSides, (std::array<int32_t, 2>{0, -1}));
    EXPECT_EQ(campaign->ObjectiveHoldTicks(Town("NORTH")), 0) << "held since now";
    CheckAt(kDay2At10 + 5);
    EXPECT_EQ(campaign->ObjectiveHoldTicks(Town("NORTH")), 5);
    CheckAt(kDay2At10 + kTicksPerDay);
    EXPECT_EQ(store.GetTextByIndex(kVarSbccampover), "Lost");

    Restart();
    App.playerKey.levels[0] = 0;
    campaign->objectiveKind = 3;
    campaign->startTownNames = {"NORTH", "SOUTH"};
    Place(*Named("E1"), 4000, 1000);
    CheckAt(kDay2At10);
    // Two days apart: a hold begun at the first check would have run out by now.
    CheckAt(kDay2At10 + 2 * kTicksPerDay);
    EXPECT_EQ(campaign->holderSides[0], -1) << "no player side: the player's town stays";
    EXPECT_FALSE(Decided());
}

TEST_F(CampaignObjectiveTest, ProgressTextsAreFormattedOnlyWhenTheyFit) {
    campaign->objectiveTown = "NORTH";
    CheckAt(kDay2At10);
    // The format has two places and does not fit the values, so the text is shown unformatted and
    // the mismatch is logged.
    EXPECT_EQ(Progress(), "%s %d");
    EXPECT_TRUE(Logged("IDS_SBC_Take_One_Town_Res does not fit"));
    campaign->objectiveKind = 3;
    campaign->startTownNames = {"NORTH", "SOUTH"};
    Place(*Named("SIDE"), 4000, 6000);
    CheckAt(kDay2At10);
    EXPECT_EQ(store.ResolveText("$sbctype"), "Start towns");
    // The enemy's start town comes first, with the army now in it, then the player's own with
    // nobody. Both show the time still needed, a full day, since no hold has run yet.
    EXPECT_EQ(Progress(), "South|" + Named("SIDE")->LastName() + "|1 00:00\nNorth||1 00:00");
}

} // namespace
} // namespace unittest

namespace unittest {
namespace {

// The game's own campaign texts take the values the campaign formats them
// with.
TEST(CampaignContentTexts, FormatsFitTheirValues) {
    std::ifstream in(std::string(VUX_CONTENT_DIR) + "/Base/Layout/VUXKT_English.xml");
    // Reads the whole file at once. A file that cannot be opened gives an empty string, and the
    // first tag search below then fails the test.
    const std::string language((std::istreambuf_iterator<char>(in)), {});
    const struct {
        const char* id;
        // One letter for each value in the order it is passed: s for a string, d for an integer.
        const char* kinds;
    } texts[] = {
        {"IDS_SBC_Take_One_Town_Res", "sss"},
        {"IDS_SBC_Take_Majority_Towns_Res", "dddd"},
        {"IDS_SBC_Destroy_Enemy_Res", "dddddd"},
        {"IDS_SBC_Take_Enemy_Start_Town_Res", "ssssss"},
        {"IDS_SBC_BATTLEWON", "ss"},
        {"IDS_SBC_BATTLELOST", "ss"},
        {"IDS_SBC_BATTLETIED", "ss"},
    };
    for (const auto& text : texts) {
        const std::string tag = std::string("<Tag name=\"") + text.id + "\">";
        const size_t at = language.find(tag);
        ASSERT_NE(at, std::string::npos) << text.id;
        const size_t from = at + tag.size();
        // The text runs from the end of its tag to the next angle bracket.
        EXPECT_TRUE(
            PrintfFormatMatches(language.substr(from, language.find('<', from) - from), text.kinds))
            << text.id;
    }
}

} // namespace
} // namespace unittest
