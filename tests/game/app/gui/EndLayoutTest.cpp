// The end layout of the demo content: its list of best scores names each
// row's difficulty in English.
#include "game/gui/SLayout.h"
#include "game/scenario/HighScoreFiles.h"
#include "tests/game/app/gui/GuiFixture.h"

#include <MyGUI_ListBox.h>

#include <ctime>

TEST_F(GuiTest, TheEndLayoutsScoreRowsNameTheDifficulties) {
    // The position in this array is the difficulty value, so it needs an entry for each value up
    // to kHighestDifficulty.
    const char* const names[] = {"Untrained", "Militia",    "Normal",   "Seasoned",
                                 "Veteran",   "Historical", "Grognard", "Custom"};
    std::vector<ScoreRow> rows;
    for (int32_t difficulty = 0; difficulty <= kHighestDifficulty; ++difficulty) {
        ScoreRow& row = rows.emplace_back();
        row.name = "Demo" + std::to_string(difficulty);
        row.commander = "Northern Command";
        row.army = 1;
        row.score = 100.0f;
        row.time = std::time(nullptr);
        row.difficulty = difficulty;
    }
    // The rows are stored before the layout is pushed, because the list is expected to be filled
    // as soon as the layout is open.
    ASSERT_TRUE(StoreScoreRows(rows, ScoreTable::Custom));

    StartGui().PushLayout("EndBattle");
    ASSERT_EQ(Manager().layouts.size(), 1u);
    auto* list = Manager()
                     .layouts.front()
                     ->FirstRoot()
                     ->findWidget("EndHighScores")
                     ->castType<MyGUI::ListBox>();
    ASSERT_EQ(list->getItemCount(), rows.size());
    // All rows have the same score, so comparing by position also relies on equal scores keeping
    // the order they were stored in.
    for (size_t row = 0; row < rows.size(); ++row) {
        const std::string shown = list->getItemNameAt(row).asUTF8();
        // The backslashes on both sides make the name match as a whole column. A remaining "#{"
        // would be a tag that was not translated.
        EXPECT_NE(shown.find(std::string("\\") + names[row] + "\\"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("#{"), std::string::npos) << shown;
    }
}
