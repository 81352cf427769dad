/*
 * Sends battle results through RecordHighScore and reads the saved files back to see where each
 * one landed. Globals pick the destination: a built-in title with SearchBaseOnly set goes to the
 * score map, a running MpSession to the multiplayer table, an add-on's folder name to the add-on
 * table, and another name to the custom table. The fixture prepares a built-in battle before each
 * test, so a test changes only what it needs.
 */
#include "game/scenario/HighScoreRecord.h"

#include "game/foundation/files/PackageBuilder.h"
#include "tests/game/scenario/HighScoreFixture.h"

#include <climits>
#include <filesystem>

namespace unittest {
namespace {

using HighScoreRecordTest = HighScoreFixture;

// Reads the file anew, so a check sees what was saved. A title without an entry is added to the
// local map by operator[] and comes back as a default entry.
HighScoreEntry StoredEntry(const std::string& title) {
    HighScoreMap map;
    LoadHighScores(map);
    return map[title];
}

std::vector<ScoreRow> StoredRows(ScoreTable table) {
    std::vector<ScoreRow> rows;
    LoadScoreRows(table, rows);
    return rows;
}

TEST_F(HighScoreRecordTest, BuiltinScenarioKeepsTheBestPerDifficultyAndOverall) {
    struct Step {
        int32_t difficulty;
        float score;
        bool stored;
        float best;
        float atTwo;
        float atFour;
    };
    // 1200 at difficulty 4 is stored though the overall best stays 1500, since slot 4 was empty.
    // Repeating 1500 at difficulty 2 returns false: an equal score is no improvement.
    const Step steps[] = {
        {2, 1500, true, 1500, 1500, 0},
        {4, 1200, true, 1500, 1500, 1200},
        {2, 1500, false, 1500, 1500, 1200},
    };
    const int64_t before = std::time(nullptr);
    for (const Step& step : steps) {
        SetDifficulty(step.difficulty);
        EXPECT_EQ(RecordHighScore(App, step.score), step.stored) << step.score;
        const HighScoreEntry entry = StoredEntry("Title1");
        EXPECT_EQ(entry.score[kBestScoreSlot], step.best);
        EXPECT_EQ(entry.score[2], step.atTwo);
        EXPECT_EQ(entry.score[4], step.atFour);
    }
    const HighScoreEntry entry = StoredEntry("Title1");
    EXPECT_EQ(entry.difficulty[kBestScoreSlot], 2);
    EXPECT_EQ(entry.difficulty[4], 4);
    EXPECT_GE(entry.time[4], before);
    EXPECT_LE(entry.time[4], std::time(nullptr));
}

TEST_F(HighScoreRecordTest, ScenarioNameMatchesTheTitleInAnyCase) {
    CurrentScenarioName = "TITLE1";
    EXPECT_TRUE(RecordHighScore(App, 700));
    EXPECT_EQ(StoredEntry("Title1").score[kBestScoreSlot], 700);
}

TEST_F(HighScoreRecordTest, SlotOfBefore2000CountsAsEmpty) {
    HighScoreMap map;
    map["Title1"].score[kBestScoreSlot] = 5000;
    map["Title1"].time[kBestScoreSlot] = kTime1999;
    map["Title1"].score[2] = 5000;
    // The far end is covered too: a time of INT64_MAX also makes a slot count as empty, so 100
    // replaces both scores of 5000.
    map["Title1"].time[2] = INT64_MAX;
    ASSERT_TRUE(StoreHighScores(map));
    EXPECT_TRUE(RecordHighScore(App, 100));
    const HighScoreEntry entry = StoredEntry("Title1");
    EXPECT_EQ(entry.score[kBestScoreSlot], 100);
    EXPECT_EQ(entry.score[2], 100);
}

TEST_F(HighScoreRecordTest, CustomScenarioKeepsOneRowPerCommander) {
    CurrentScenarioName = "My Battle";
    // Same scenario and commander: 900 is refused, 1100 takes the place of 1000, and one row
    // remains.
    EXPECT_TRUE(RecordHighScore(App, 1000));
    EXPECT_FALSE(RecordHighScore(App, 900));
    EXPECT_TRUE(RecordHighScore(App, 1100));
    std::vector<ScoreRow> rows = StoredRows(ScoreTable::Custom);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, 1100);
    EXPECT_EQ(rows[0].name, "My Battle");
    EXPECT_EQ(rows[0].commander, own->LastName());
    EXPECT_EQ(rows[0].army, 1);
    EXPECT_EQ(rows[0].sandboxSize, 3);
    EXPECT_EQ(rows[0].difficulty, 2);
    EXPECT_EQ(rows[0].ownDead, 120);
    EXPECT_EQ(rows[0].ownStart, 800);
    EXPECT_EQ(rows[0].enemyDead, 340);
    EXPECT_EQ(rows[0].enemyStart, 900);

    // A second commander gets a separate row, so 10 is stored although 1100 is already there.
    TheUnitList.playerUnit = AddUnit("Other", Key(1, 2), 5, 50);
    EXPECT_TRUE(RecordHighScore(App, 10));
    rows = StoredRows(ScoreTable::Custom);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].commander, "Other");
    EXPECT_FALSE(std::filesystem::exists(UserDataFolder + kHighScoreFileName));
}

TEST_F(HighScoreRecordTest, DebugSwitchesRecordNothing) {
    OptionLimits.noAi = 1;
    EXPECT_FALSE(RecordHighScore(App, 1500));
    // Cleared first so that the next call is stopped by DebugAlphaOmega alone.
    OptionLimits.noAi = 0;
    DebugAlphaOmega = 1;
    EXPECT_FALSE(RecordHighScore(App, 1500));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(HighScoreRecordTest, SavedGameStartOfABuiltinScenarioGoesToTheCustomTable) {
    // The title still matches, yet with this off the result becomes a custom row and the built-in
    // score file isn't created.
    SearchBaseOnly = false;
    EXPECT_TRUE(RecordHighScore(App, 1500));
    EXPECT_FALSE(std::filesystem::exists(UserDataFolder + kHighScoreFileName));
    ASSERT_EQ(StoredRows(ScoreTable::Custom).size(), 1u);
    EXPECT_EQ(StoredRows(ScoreTable::Custom)[0].name, "Title1");
}

TEST_F(HighScoreRecordTest, AddOnScenarioIsFoundByFolderNameInAnyCase) {
    CWMemFile ini;
    ini.Write("x", 1);
    const std::string package = dir.path() + "/Extra.vux";
    ASSERT_TRUE(BuildPackage(package, "Scenarios\\Hill Fight\\scenario.ini", {}, &ini));
    // The package is source 0, below FirstModSource = 1. The folder name must match as a whole, so
    // Hill is refused for Hill Fight.
    ContentSources = {package};
    FirstModSource = 1;
    EXPECT_TRUE(IsAddOnScenario("HILL FIGHT"));
    EXPECT_FALSE(IsAddOnScenario("Hill"));
    CurrentScenarioName = "hill fight";
    EXPECT_TRUE(RecordHighScore(App, 321));
    EXPECT_EQ(StoredRows(ScoreTable::AddOn).size(), 1u);
    EXPECT_TRUE(StoredRows(ScoreTable::Custom).empty());
}

TEST_F(HighScoreRecordTest, MultiplayerGamesNumberTheirRowsAndSkipPlayersWithoutAUnit) {
    own->m_points = 75.5f;
    own->m_kills = 44;
    enemy->m_points = 12;
    MultiplayerSession session;
    session.title = "Duel";
    // Cid's key has no unit in the roster, so each game adds two rows, and two games give four.
    // The score argument of 0 isn't used: a row takes its unit's points, and enemyDead and
    // enemyStart carry the player's number (100) and the unit's kills (44).
    session.players = {{"Ann", 100, Key(1, 1)}, {"Bob", 80, Key(2, 0)}, {"Cid", 100, Key(3, 0)}};
    MpSession = &session;
    EXPECT_TRUE(RecordHighScore(App, 0));
    EXPECT_TRUE(RecordHighScore(App, 0));
    const std::vector<ScoreRow> rows = StoredRows(ScoreTable::Multi);
    ASSERT_EQ(rows.size(), 4u);
    const int32_t numbers[] = {1, 1, 2, 2};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].gameNumber, numbers[i]);
    EXPECT_EQ(rows[0].name, "Duel");
    EXPECT_EQ(rows[0].player, "Ann");
    EXPECT_EQ(rows[0].commander, own->LastName());
    EXPECT_EQ(rows[0].score, 75.5f);
    EXPECT_EQ(rows[0].enemyDead, 100);
    EXPECT_EQ(rows[0].enemyStart, 44);
    EXPECT_EQ(rows[0].sandboxSize, 0);
    EXPECT_EQ(rows[1].player, "Bob");
    EXPECT_EQ(rows[1].army, 2);
    EXPECT_EQ(rows[1].enemyDead, 80);
    EXPECT_EQ(MpPlayerAt(session.players, 3), nullptr);
}

TEST_F(HighScoreRecordTest, GameNumberAtTheTopStaysThere) {
    ScoreRow last;
    // Counting on from INT32_MAX would overflow, so the new row shares the number.
    last.gameNumber = INT32_MAX;
    ASSERT_TRUE(StoreScoreRows({last}, ScoreTable::Multi));
    MultiplayerSession session;
    session.players = {{"Ann", 100, Key(1, 1)}};
    MpSession = &session;
    EXPECT_TRUE(RecordMultiHighScore());
    EXPECT_EQ(StoredRows(ScoreTable::Multi).back().gameNumber, INT32_MAX);
}

TEST_F(HighScoreRecordTest, FailedWriteReturnsFalseAndKeepsTheOldFile) {
    ASSERT_TRUE(RecordHighScore(App, 500));
    // A directory with the temporary file's name makes the write fail, and the saved 500 must
    // survive that.
    std::filesystem::create_directory(UserDataFolder + kHighScoreFileName + ".tmp");
    EXPECT_FALSE(RecordHighScore(App, 900));
    EXPECT_EQ(StoredEntry("Title1").score[kBestScoreSlot], 500);
}

TEST_F(HighScoreRecordTest, TamperedFileCountsAsEmptyAndIsWrittenAfresh) {
    HighScoreMap map;
    map["Title2"].score[kBestScoreSlot] = 100;
    map["Title2"].time[kBestScoreSlot] = kTime2026;
    ASSERT_TRUE(StoreHighScores(map));
    std::string bytes = dir.Read(kHighScoreFileName);
    // A byte of the packed entry text.
    bytes[12] ^= 0x5A;
    dir.Write(kHighScoreFileName, bytes);
    // The map still holds Title2 here, so an empty result also shows that loading clears what was
    // in it.
    LoadHighScores(map);
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(RecordHighScore(App, 50));
    LoadHighScores(map);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_TRUE(map.contains("Title1"));
}

} // namespace
} // namespace unittest
