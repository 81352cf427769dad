/*
 * Checks that high scores survive being written as text, packed into a file and read back. The
 * built-in table is a map from title to score slots, while the custom, add-on and multiplayer
 * tables are lists of rows in two column layouts. Tests compare the exact text first and then
 * store and load the same data, so the format and the reader are pinned separately. The rest feeds
 * in damaged or odd input, which must cost only the bad rows or leave the table empty.
 */
#include "game/scenario/HighScoreFiles.h"

#include "game/foundation/files/PackageBuilder.h"
#include "tests/game/scenario/HighScoreFixture.h"

#include <climits>

namespace unittest {
namespace {

using HighScoreFilesTest = HighScoreFixture;

// Ends each line with a line feed followed by a carriage return, the order the written files use,
// so the golden texts match byte for byte.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n\r";
    return text;
}

void ExpectSameRows(const std::vector<ScoreRow>& a, const std::vector<ScoreRow>& b) {
    // Stops here on different sizes, since the loop below indexes both lists by the length of the
    // first.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].commander, b[i].commander);
        EXPECT_EQ(a[i].player, b[i].player);
        EXPECT_EQ(a[i].gameNumber, b[i].gameNumber);
        EXPECT_EQ(a[i].sandboxSize, b[i].sandboxSize);
        EXPECT_EQ(a[i].army, b[i].army);
        EXPECT_EQ(a[i].ownDead, b[i].ownDead);
        EXPECT_EQ(a[i].enemyDead, b[i].enemyDead);
        EXPECT_EQ(a[i].ownStart, b[i].ownStart);
        EXPECT_EQ(a[i].enemyStart, b[i].enemyStart);
        EXPECT_FLOAT_EQ(a[i].score, b[i].score);
        EXPECT_EQ(a[i].time, b[i].time);
        EXPECT_EQ(a[i].difficulty, b[i].difficulty);
    }
}

// 2 January 2200 (UTC), past the 32-bit times.
const int64_t kFarTime = 7258204800LL;

TEST_F(HighScoreFilesTest, BuiltinTableTextIsGoldenAndRoundTrips) {
    HighScoreMap map;
    HighScoreEntry& entry = map["Title3"];
    entry.score[2] = entry.score[kBestScoreSlot] = 1500.25f;
    entry.time[2] = entry.time[kBestScoreSlot] = kFarTime;
    entry.difficulty[2] = entry.difficulty[kBestScoreSlot] = 2;
    CWMemFile text;
    WriteHighScoreText(map, text);
    EXPECT_EQ(MemText(text),
              Lines({"Title0", "\"Title3\",0,0.00,0,0", "\"Title3\",1,0.00,0,0",
                     "\"Title3\",2,1500.25,7258204800,2", "\"Title3\",3,0.00,0,0",
                     "\"Title3\",4,0.00,0,0", "\"Title3\",5,0.00,0,0", "\"Title3\",6,0.00,0,0",
                     "\"Title3\",7,0.00,0,0", "\"Title3\",8,1500.25,7258204800,2"}));
    ASSERT_TRUE(StoreHighScores(map));
    HighScoreMap read;
    LoadHighScores(read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read["Title3"].score, entry.score);
    EXPECT_EQ(read["Title3"].time, entry.time);
    EXPECT_EQ(read["Title3"].difficulty, entry.difficulty);
}

// Slots run from 0 to 8, so 9 and -1 are dropped, as is difficulty 9. The map ends up with B
// alone, so a refused line must not even leave an empty entry for A behind.
TEST_F(HighScoreFilesTest, BuiltinTableSkipsBadSlotsAndDifficulties) {
    CWMemFile text;
    LoadText(text, Lines({"first line is skipped", "\"A\",9,100.00,1781000000,2",
                          "\"A\",-1,100.00,1781000000,2", "\"A\",3,100.00,1781000000,9",
                          "\"B\",3,50.00,946681200,3"}));
    HighScoreMap map;
    ReadHighScoreFile(text, map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map["B"].score[3], 50.0f);
    EXPECT_EQ(map["B"].time[3], kTime1999);
    EXPECT_FALSE(IsScoreTimeDated(kTime1999));
    EXPECT_TRUE(IsScoreTimeDated(kTime2026));
    EXPECT_FALSE(IsScoreTimeDated(INT64_MAX));
}

TEST_F(HighScoreFilesTest, TextsAreCutAtAZeroByteAsTheyWouldBeWritten) {
    using namespace std::string_literals;
    CWMemFile text;
    // The s suffix keeps the zero bytes inside the string, where a plain literal would end at the
    // first. Both titles are cut to A, so the second line replaces the first one's score of 1 with
    // 2.
    LoadText(text, "skipped\n\r\"A\0B\",8,1.00,1781000000,2\n\r\"A\0C\",8,2.00,1781000000,2\n\r"s);
    HighScoreMap map;
    ReadHighScoreFile(text, map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map["A"].score[kBestScoreSlot], 2.0f);
}

std::vector<ScoreRow> Rows() {
    std::vector<ScoreRow> rows(2);
    rows[0] = {"Sc", "Own", "Ann", 7, 3, 1, 120, 340, 800, 900, 1234.5f, kFarTime, 2};
    // The score 0.126 has more decimals than the file keeps, and difficulty 7 is still accepted
    // where 8 is not.
    rows[1] = {"B", "C", "D", 8, 0, 2, 1, 2, 3, 4, 0.126f, 0, 7};
    return rows;
}

TEST_F(HighScoreFilesTest, CustomAndAddOnTextsAreGoldenAndRoundTrip) {
    CWMemFile text;
    WriteScoreRows(Rows(), ScoreTable::Custom, text);
    EXPECT_EQ(MemText(text),
              Lines({"2", "1.0106", "\"Sc\",\"Own\",1234.50,7258204800,2,3,1,120,340,800,900",
                     "\"B\",\"C\",0.13,0,7,0,2,1,2,3,4"}));
    std::vector<ScoreRow> expected = Rows();
    // These two tables have no columns for the player and the game number, so both come back
    // empty. The second score returns as 0.13 because scores are written with two decimals.
    for (ScoreRow& row : expected) {
        row.player.clear();
        row.gameNumber = 0;
    }
    expected[1].score = 0.13f;
    for (const ScoreTable table : {ScoreTable::Custom, ScoreTable::AddOn}) {
        ASSERT_TRUE(StoreScoreRows(Rows(), table));
        std::vector<ScoreRow> read;
        LoadScoreRows(table, read);
        ExpectSameRows(read, expected);
    }
}

TEST_F(HighScoreFilesTest, MultiplayerTextIsGoldenAndRoundTrips) {
    CWMemFile text;
    WriteScoreRows(Rows(), ScoreTable::Multi, text);
    EXPECT_EQ(
        MemText(text),
        Lines({"2", "1.0106", "\"Sc\",\"Own\",\"Ann\",7,1234.50,7258204800,2,3,1,120,340,800,900",
               "\"B\",\"C\",\"D\",8,0.13,0,7,0,2,1,2,3,4"}));
    // The multiplayer layout does keep the player and the game number, so only the rounded score
    // differs from the input.
    std::vector<ScoreRow> expected = Rows();
    expected[1].score = 0.13f;
    ASSERT_TRUE(StoreScoreRows(Rows(), ScoreTable::Multi));
    std::vector<ScoreRow> read;
    LoadScoreRows(ScoreTable::Multi, read);
    ExpectSameRows(read, expected);
}

TEST_F(HighScoreFilesTest, RowCountAboveTheRowsReadsTheRowsThereAre) {
    CWMemFile text;
    // The count is larger than a signed 32-bit number can hold, so the reader must stop at the end
    // of the text. Of the three rows, those with difficulty 8 and -1 are dropped, which leaves A.
    LoadText(text,
             Lines({"4000000000", "1.0106", "\"A\",\"B\",1.00,0,1,0,1,0,0,0,0",
                    "\"C\",\"D\",2.00,0,8,0,1,0,0,0,0", "\"E\",\"F\",3.00,0,-1,0,1,0,0,0,0"}));
    std::vector<ScoreRow> rows;
    ReadScoreRows(text, ScoreTable::Custom, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "A");

    CWMemFile fewer;
    // Here the count is below the number of rows and wins: one row is read and the second is left.
    // The odd version text "x" does not stop the reading.
    LoadText(fewer, Lines({"1", "x", "\"A\",\"B\",1.00,0,1,0,1,0,0,0,0",
                           "\"C\",\"D\",2.00,0,1,0,1,0,0,0,0"}));
    rows.clear();
    ReadScoreRows(fewer, ScoreTable::Custom, rows);
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(HighScoreFilesTest, QuotesAndLineBreaksInNamesDoNotSplitRows) {
    std::vector<ScoreRow> rows(1);
    // A quote would end the field and a line break the row, so the writer turns quotes into
    // apostrophes and breaks into spaces. The comma in the player's name may stay, as the field is
    // quoted.
    rows[0].name = "The \"Old\" Mill\nat dawn";
    rows[0].commander = "O\"Brien\r";
    rows[0].player = "A,B";
    ASSERT_TRUE(StoreScoreRows(rows, ScoreTable::Multi));
    std::vector<ScoreRow> read;
    LoadScoreRows(ScoreTable::Multi, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "The 'Old' Mill at dawn");
    EXPECT_EQ(read[0].commander, "O'Brien ");
    EXPECT_EQ(read[0].player, "A,B");
}

TEST_F(HighScoreFilesTest, PackageWithoutTheEntryOrDamagedCountsAsEmpty) {
    CWMemFile other;
    LoadText(other, Lines({"1", "1.0106", "\"A\",\"B\",1.00,0,1,0,1,0,0,0,0"}));
    // A sound package under the right file name but with a different entry inside; the rows in it
    // must not be picked up.
    ASSERT_TRUE(BuildPackage(UserDataFolder + "CustHighScore.dat", "Other.dat", {}, &other));
    std::vector<ScoreRow> rows;
    LoadScoreRows(ScoreTable::Custom, rows);
    EXPECT_TRUE(rows.empty());

    ASSERT_TRUE(StoreScoreRows(Rows(), ScoreTable::AddOn));
    std::string bytes = dir.Read("AddOnHighScore.dat");
    // One missing byte at the end is enough for the whole package to be refused, with no rows kept
    // from it.
    bytes.resize(bytes.size() - 1);
    dir.Write("AddOnHighScore.dat", bytes);
    LoadScoreRows(ScoreTable::AddOn, rows);
    EXPECT_TRUE(rows.empty());

    // Plain text in place of a package is refused as well.
    dir.Write("MultiHighScore.dat", "2\n1.0106\n");
    LoadScoreRows(ScoreTable::Multi, rows);
    EXPECT_TRUE(rows.empty());
}

} // namespace
} // namespace unittest
