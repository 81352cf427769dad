/*
 * Stores made-up scores in the fixture's temporary folder, has the list builders read them back,
 * and compares the finished lines character by character. The columns of a line are joined by
 * backslashes. A store has to come before the matching fill, because the fill functions are handed
 * no scores. The fixture's UTC zone, own titles and line texts keep the expected strings fixed.
 */
#include "game/scenario/HighScoreLists.h"

#include "game/app/shared/VariableStore.h"
#include "tests/game/scenario/HighScoreFixture.h"

#include <algorithm>

namespace unittest {
namespace {

using HighScoreListTest = HighScoreFixture;

// The items of one built-in scenario: from its best-score item (the first
// naming it) up to its target line.
std::vector<std::string> ScenarioItems(const std::string& title) {
    // The name may be plain or starred and must end the item or be followed by a backslash, so
    // Title1 can't match inside Title10. A title that isn't listed gives an empty vector.
    std::vector<std::string> items;
    FillHighScoreList(items);
    const std::string best = "\\" + title;
    const std::string starred = "\\*" + title;
    auto first = std::find_if(items.begin(), items.end(), [&](const std::string& item) {
        return item.ends_with(best) || item.ends_with(starred) ||
               item.find(best + "\\") != std::string::npos ||
               item.find(starred + "\\") != std::string::npos;
    });
    std::vector<std::string> out;
    for (auto it = first; it != items.end(); ++it) {
        out.push_back(*it);
        // A target line made from a replaced text need not begin with Target, so an item without a
        // backslash ends the block as well.
        if (it->starts_with("Target") || it->find('\\') == std::string::npos)
            break;
    }
    return out;
}

// Slot 4 gets a time even when its score is 0, which is why a dated line with 0 can be expected.
// ASSERT_TRUE leaves only this helper; the calling test goes on.
void StoreTitle1(float best, float atFour, int64_t time = kTime2026) {
    HighScoreMap map;
    HighScoreEntry& entry = map["Title1"];
    entry.score[kBestScoreSlot] = entry.score[2] = best;
    entry.time[kBestScoreSlot] = entry.time[2] = time;
    entry.difficulty[kBestScoreSlot] = entry.difficulty[2] = 2;
    entry.score[4] = atFour;
    entry.time[4] = time;
    entry.difficulty[4] = 4;
    ASSERT_TRUE(StoreHighScores(map));
}

TEST_F(HighScoreListTest, BestAboveTargetIsStarredAndEndsWithTheReachedLine) {
    StoreTitle1(1500, 1200);
    EXPECT_EQ(ScenarioItems("Title1"),
              (std::vector<std::string>{"06/09/2026 10:13\\*Title1\\#{IDS_Normal}\\1500",
                                        "06/09/2026 10:13\\*Title1\\#{IDS_Veteran}\\1200",
                                        "Target 1000 reached"}));
}

TEST_F(HighScoreListTest, BestBelowTargetEndsWithTheShortfall) {
    StoreTitle1(600, 0, kTime2026);
    EXPECT_EQ(ScenarioItems("Title1"),
              (std::vector<std::string>{"06/09/2026 10:13\\Title1\\#{IDS_Normal}\\600",
                                        "06/09/2026 10:13\\Title1\\#{IDS_Veteran}\\0",
                                        "Target 1000, 400 short"}));
}

// kTime1999 lies one hour before 2000, so the stored 1500 counts as nothing and the whole 1000 is
// short, though the star stays. Each title then takes two items, a blank-dated one and its target
// line.
TEST_F(HighScoreListTest, UndatedSlotsShowNoScoreAndCountAsNoBest) {
    StoreTitle1(1500, 1200, kTime1999);
    EXPECT_EQ(ScenarioItems("Title1"),
              (std::vector<std::string>{" \\*Title1", "Target 1000, 1000 short"}));
    EXPECT_EQ(ScenarioItems("Title5"),
              (std::vector<std::string>{" \\Title5", "Target 1000, 1000 short"}));
    std::vector<std::string> items;
    FillHighScoreList(items);
    EXPECT_EQ(items.size(), 2u * kBuiltinScenarioCount);
}

TEST_F(HighScoreListTest, LineTextsThatDoNotFitTheirValuesAreShownUnformatted) {
    struct Case {
        const char* line1;
        const char* line2;
        float best;
        const char* shown;
    };
    // A best of 600 uses the first text and 1500 the second. The first takes an integer and a
    // floating-point number, the second one integer, so "%d %d" and "%d%d" must come out raw.
    const Case cases[] = {
        {"%s%s%n", "%d", 600, "%s%s%n"},
        {"%d %f", "%d%d", 1500, "%d%d"},
        {"%d %f", "Well done", 1500, "Well done"},
        {"%d %d", "%d", 600, "%d %d"},
    };
    for (const Case& c : cases) {
        UseLineTexts(c.line1, c.line2);
        StoreTitle1(c.best, 0);
        EXPECT_EQ(ScenarioItems("Title1").back(), c.shown) << c.line1 << " / " << c.line2;
    }
}

std::vector<ScoreRow> SampleRows() {
    std::vector<ScoreRow> rows(4);
    rows[0] = {"Zeta", "Smith", "Ann", 1, 0, 1, 10, 20, 100, 200, 55.4f, kTime2026, 2};
    rows[1] = {"Alpha", "Jones", "Bob", 1, 0, 2, 1, 2, 3, 4, 7.6f, kTime1999, 7};
    rows[2] = {"Mid", "Brown", "Cid", 2, 0, 3, 5, 6, 7, 8, 9, kTime2026, 0};
    rows[3] = {"Dropped", "X", "Y", 3, 0, 1, 0, 0, 0, 0, 1, kTime2026, 8};
    return rows;
}

// Difficulty 7 still has a text while 8 is dropped. Scores are rounded, 7.6 to 8 and 55.4 to 55,
// and the row from before 2000 keeps its score behind a blank date.
TEST_F(HighScoreListTest, CustomListsAreSortedWithArmyTextsAndDropHighDifficulties) {
    for (const bool addOn : {false, true}) {
        ASSERT_TRUE(StoreScoreRows(SampleRows(), addOn ? ScoreTable::AddOn : ScoreTable::Custom));
        std::vector<std::string> items;
        FillCustomHighScoreList(items, addOn);
        EXPECT_EQ(items, (std::vector<std::string>{
                             " \\Alpha\\BP\\1/3\\2/4\\Jones\\#{IDS_Custom}\\8",
                             "06/09/2026\\Mid\\A\\5/7\\6/8\\Brown\\#{IDS_Untrained}\\9",
                             "06/09/2026\\Zeta\\F\\10/100\\20/200\\Smith\\#{IDS_Normal}\\55",
                         }));
    }
}

TEST_F(HighScoreListTest, MultiplayerListIsSortedWithArmyTexts) {
    ASSERT_TRUE(StoreScoreRows(SampleRows(), ScoreTable::Multi));
    std::vector<std::string> items;
    FillMultiHighScoreList(items);
    EXPECT_EQ(items, (std::vector<std::string>{
                         " \\Alpha\\BP\\Bob\\2\\1/3\\Jones\\4\\8",
                         "06/09/2026\\Mid\\BP\\Cid\\6\\5/7\\Brown\\8\\9",
                         "06/09/2026\\Zeta\\F\\Ann\\20\\10/100\\Smith\\200\\55",
                     }));
}

TEST_F(HighScoreListTest, ScoreVariablesHoldTheBestOrOneBlank) {
    StoreTitle1(1500, 0);
    VariableStore variables;
    App.inBattleFrame = true;
    SetHighScoreVars(variables);
    // TearDown leaves this flag alone, so it is put back by hand.
    App.inBattleFrame = false;
    std::string text;
    EXPECT_TRUE(variables.FindText("$high01score", text));
    EXPECT_EQ(text, "1500");
    EXPECT_TRUE(variables.FindText("$high05score", text));
    EXPECT_EQ(text, " ");
}

} // namespace
} // namespace unittest
