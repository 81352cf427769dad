/*
 * Writes through Log and DebugLog, then reads the file back and compares its text. The fixture
 * opens a log in a temporary folder for each test. The time prefix, the spacing and the debug
 * lines depend on process-wide globals, which the tests set.
 */
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

namespace {

class GameLogLines : public ::testing::Test {
protected:
    void SetUp() override { OpenGameLog(dir.path() + "/game.log"); }
    void TearDown() override {
        GameLogFile.Close();
        // These globals outlive the test, so they return to zero for the next one.
        BattleMapLoaded = false;
        FixedRandomMode = 0;
        DebugLevel = 0;
        CurrentGameTime = 0;
    }
    std::string Text() const {
        std::ifstream in(dir.path() + "/game.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir;
};

TEST_F(GameLogLines, WallClockPrefixAndOneLineFeedPerLine) {
    Log("first %d\n", 1);
    Log("second");
    Log(nullptr);
    EXPECT_TRUE(std::regex_match(
        Text(), std::regex("\\d\\d:\\d\\d:\\d\\d first 1\n\\d\\d:\\d\\d:\\d\\d second\n"
                           "\\d\\d:\\d\\d:\\d\\d  \n")))
        << Text();
}

TEST_F(GameLogLines, GameTimeWhileAMapIsLoadedAndTwoBlanksInFixedMode) {
    BattleMapLoaded = true;
    // At 360 ticks a second, 31104000 ticks are 86400 seconds, which is one day.
    CurrentGameTime = 31104000 + 360 * 5;
    FixedRandomMode = 1;
    Log("x");
    EXPECT_EQ(Text(), "1 00:00:05  x\n");
}

TEST_F(GameLogLines, LongTextsAreCutAndDebugLinesNeedLevelTwo) {
    BattleMapLoaded = true;
    Log("%s", std::string(3000, 'a').c_str());
    // The prefix "00:00:00 " takes 9 characters, the cut text 2047 and the line feed 1.
    EXPECT_EQ(Text().size(), 9 + 2047 + 1u);
    DebugLevel = 1;
    DebugLog("hidden %s", "%s");
    EXPECT_EQ(Text().size(), 9 + 2047 + 1u);
    DebugLevel = 2;
    CurrentGameTime = 360 * 61;
    // The argument "%d" must come out as it is, so the finished text is not formatted again.
    DebugLog("shown %s", "%d");
    EXPECT_TRUE(Text().ends_with("00:01:01 00:01:01  shown %d\n")) << Text();
}

TEST(IntToText, WritesTheSharedResult) {
    EXPECT_STREQ(IntToText(-42), "-42");
}

} // namespace
