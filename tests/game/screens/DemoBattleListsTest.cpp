/*
 * Checks the list tokens that screens use, with real data from a headless demo battle. SetUp
 * starts the battle and runs it briefly; Build then asks the variable store for a token and
 * returns its shown texts and the values behind them. Unit lists and the built-in high scores are
 * compared with what the underlying fill functions give directly. Message and campaign lists are
 * fed with data set by the tests.
 */
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/MapLocation.h"
#include "game/battle/SbcCampaign.h"
#include "game/battle/UnitScreenLists.h"
#include "game/foundation/files/PathText.h"
#include "game/scenario/HighScoreLists.h"
#include "game/units/CUnit.h"
#include "tests/game/battle/HeadlessGameFixture.h"

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The list tokens over the headless demo battle a few seconds in.
class DemoBattleListsTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        ASSERT_TRUE(Start("Demo", 0, 1));
        Run(360);
    }
    struct Rows {
        Texts texts;
        Texts values;
    };
    // The texts and values are parallel, one value for each row, so their sizes must agree. A unit
    // of -1 names no particular unit.
    static Rows Build(const std::string& name, int32_t unit = -1) {
        Rows rows;
        EXPECT_TRUE(App.variables->BuildList(name, {}, rows.texts, rows.values, unit)) << name;
        EXPECT_EQ(rows.texts.size(), rows.values.size()) << name;
        return rows;
    }
    // The roster can hold null entries, hence the check. A missing name returns -2 rather than -1,
    // because -1 would make Build fall back to its case without a named unit.
    static int32_t IdOf(const std::string& name) {
        for (const CUnit* unit : TheUnitList.roster) {
            if (unit && unit->m_idName == name)
                return unit->m_id;
        }
        ADD_FAILURE() << name;
        return -2;
    }
    // Gives the row numbers as text, so Numbered(2) is "0", "1".
    static Texts Numbered(size_t count) {
        Texts values;
        for (size_t i = 0; i < count; ++i)
            values.push_back(std::to_string(i));
        return values;
    }
};

TEST_F(DemoBattleListsTest, UnitListsAndOfficerTreesForTheSelectedAndANamedUnit) {
    const char* tokens[] = {"&listcas",     "&listtarg",      "&listsubs",   "&listallsubs",
                            "&listoffsubs", "&listpeersub",   "&listdetach", "&listpeers",
                            "&listsbcoff",  "&treesbcseloff", "&treeseloff", "&liststats",
                            "&treealloob",  "&listallpeers"};
    for (const int32_t unit : {-1, IdOf("NORTH_DIV"), IdOf("SOUTH_BDE2")}) {
        for (const char* token : tokens) {
            ScreenList expected;
            FillUnitListVariable(TheUnitList, token, unit, expected);
            // The token goes in as capitals here but in lower case to the direct call, so equal
            // rows also show that case does not matter.
            const Rows rows = Build(UpperText(token), unit);
            EXPECT_EQ(rows.texts, expected.texts) << token << " " << unit;
            EXPECT_EQ(rows.values, expected.keys) << token << " " << unit;
        }
    }
    // Equal lists could both be empty, so the next checks require real rows, including a known
    // brigade under the division.
    const Rows subs = Build("&LISTALLSUBS", IdOf("NORTH_DIV"));
    EXPECT_GE(subs.values.size(), 4u);
    EXPECT_NE(std::find(subs.values.begin(), subs.values.end(), std::to_string(IdOf("NORTH_BDE1"))),
              subs.values.end());
    EXPECT_FALSE(Build("&treealloob").values.empty());
    // An id that names no unit still counts as a known list; it just has no rows.
    EXPECT_TRUE(Build("&listoffsubs", 999999).values.empty());
}

TEST_F(DemoBattleListsTest, ObjectivesMessagesAndScores) {
    const Rows objectives = Build("&listobjectives");
    ASSERT_FALSE(objectives.texts.empty());
    EXPECT_EQ(objectives.values, objectives.texts);

    // The empty entry in the middle is skipped and the rows are numbered afterwards, giving 0 and
    // 1, not 0 and 2. A row's value is therefore not its position in this list. Text ids without a
    // translation appear as themselves.
    App.mapLocations->receivedMessages = {"NORTH_DIV:IDS_NO_SUCH_ONE:1", "",
                                          "SOUTH_DIV:IDS_NO_SUCH_TWO:2"};
    App.mapLocations->sentMessages = {"NORTH_SIDE:IDS_NO_SUCH_SENT:3"};
    const Rows received = Build("&listreceivedmessages");
    ASSERT_EQ(received.texts.size(), 2u);
    EXPECT_TRUE(received.texts[0].ends_with(" IDS_NO_SUCH_ONE")) << received.texts[0];
    EXPECT_TRUE(received.texts[1].ends_with(" IDS_NO_SUCH_TWO")) << received.texts[1];
    EXPECT_EQ(received.values, Numbered(2));
    const Rows sent = Build("&listsentmessages");
    ASSERT_EQ(sent.texts.size(), 1u);
    EXPECT_TRUE(sent.texts[0].ends_with(" IDS_NO_SUCH_SENT")) << sent.texts[0];

    Texts scores;
    FillHighScoreList(scores);
    const Rows builtIn = Build("&listhighscore");
    EXPECT_EQ(builtIn.texts, scores);
    EXPECT_EQ(builtIn.values, Numbered(scores.size()));
    for (const char* token : {"&listcusthighscore", "&listaohighscore", "&listmultihighscore"}) {
        // These lists may well be empty, so only the numbering is checked.
        const Rows rows = Build(token);
        EXPECT_EQ(rows.values, Numbered(rows.texts.size())) << token;
    }
}

TEST_F(DemoBattleListsTest, CampaignListsOnlyWithARunningCampaign) {
    EXPECT_TRUE(Build("&listsbcbattles").texts.empty());
    SbcCampaign campaign;
    CampaignBattle battle;
    battle.armyA = IdOf("NORTH_ARMY");
    battle.armyB = IdOf("SOUTH_ARMY");
    battle.number = 4;
    campaign.battles.push_back(battle);
    RunningSbcCampaign = &campaign;
    const Rows battles = Build("&ListSbcBattles");
    // Cleared before the first ASSERT, which could leave the test early with the global still
    // pointing at the local campaign.
    RunningSbcCampaign = nullptr;
    // The value is the battle's own number, 4, and not its row, which would be 0.
    ASSERT_EQ(battles.values, (Texts{"4"}));
    EXPECT_NE(battles.texts[0].find(TheUnitList.GetUnit(battle.armyA)->LastName()),
              std::string::npos);
}

} // namespace
