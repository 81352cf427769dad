/*
 * Checks the random draws and the sync log that traces them. After plat::srand(1) the raw values
 * are known, so results and trail lines can be compared exactly. LoggedRand takes a low bound, a
 * high bound and an id. Outside fixed mode it advances RandDrawCount and, with the log open and an
 * id other than 0, writes a trail line. The fixture opens a log in a temporary folder, and Trail
 * reads it back.
 */
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "platform/win32/Files.h"
#include "platform/win32/Random.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

class SyncTrail : public ::testing::Test {
protected:
    void SetUp() override {
        MpLogPrefix = dir.path() + "/vuxmp_log_";
        GameIniSetInt("Debug", "MPLog", 1);
        // Opening comes after the prefix and the MPLog setting, so that the log is enabled and
        // lands in the temporary folder.
        MpLogOpen(true);
        RandDrawCount = 0;
        CurrentGameTime = 720;
    }
    void TearDown() override {
        MpLogOpen(false);
        GameSettings.clear();
        CurrentGameTime = 0;
        FixedRandomMode = 0;
    }
    std::string Trail() {
        // Buffered lines must reach the disk before a second stream reads the file.
        MpLogFile.Flush();
        const auto files = plat::ListFiles(dir.path() + "/vuxmp_log_*.log");
        // Any other number of files comes back as text such as "<0 files>", which then shows in
        // the failed comparison.
        if (files.size() != 1)
            return "<" + std::to_string(files.size()) + " files>";
        std::ifstream in(dir.path() + "/" + files[0].name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir;
};

TEST_F(SyncTrail, FixedSeedGivesTheExactDrawsAndTrailLines) {
    ASSERT_EQ(MpLogEnabled, 1);
    plat::srand(1); // raw values 41, 18467, 6334, 26500, 19169
    // 41 % 6 is 5, and the low bound 1 makes it 6. In the next call 18467 % 100 is 67.
    EXPECT_EQ(LoggedRand(1, 6, 7), 6);
    EXPECT_EQ(LoggedRand(0, 99, 3), 67);
    EXPECT_EQ(LoggedRand(5, 5, 7), 5); // no draw, still counted
    EXPECT_EQ(LoggedRand(3, 1, 7), 3);
    // 6334 % 21 is 13, and -10 + 13 is 3. The trail below therefore jumps from index 3 to 5.
    EXPECT_EQ(LoggedRand(-10, 10, 0), 3); // drawn and counted, not traced
    int values[] = {10, 20, 30};
    // Both draws give 1: slot 0 swaps with slot 1, then slot 1 with slot 2, which turns 10, 20, 30
    // into 20, 30, 10.
    ShuffleInts(values, 3);
    EXPECT_EQ(values[0], 20);
    EXPECT_EQ(values[1], 30);
    EXPECT_EQ(values[2], 10);
    EXPECT_EQ(RandDrawCount.load(), 7u);
    MpLog("tick %d\n", 9);
    EXPECT_EQ(Trail(), "Gametime,Index,Ran,Low,High\n1.0106\nVuxKT\n"
                       "720,RAND,7,0,6,1,6,41\n"
                       "720,RAND,3,1,67,0,99,18467\n"
                       "720,RAND,7,2,5,5,5,0\n"
                       "720,RAND,7,3,3,3,1,0\n"
                       "720,RAND,150,5,1,0,2,26500\n"
                       "720,RAND,150,6,1,0,1,19169\n"
                       "tick 9\n");
}

TEST_F(SyncTrail, FixedRandomModeReturnsTheLowBoundWithoutADraw) {
    FixedRandomMode = 1;
    plat::srand(1);
    EXPECT_EQ(LoggedRand(4, 9, 7), 4);
    EXPECT_EQ(RandFloatCents(0.25f, 9.0f), 0.25f);
    EXPECT_EQ(RandDrawCount.load(), 0u);
    MpLog("x\n");
    FixedRandomMode = 0;
    // 41 is the first value after the seed, so neither call above used one up.
    EXPECT_EQ(plat::rand(), 41);
    EXPECT_EQ(Trail(), "Gametime,Index,Ran,Low,High\n1.0106\nVuxKT\n x\n");
}

TEST_F(SyncTrail, StartsOverEmptyPastItsLimit) {
    const std::string big(kSyncLogLimit, 'z');
    MpLogFile.Write(big.data(), static_cast<uint32_t>(big.size()));
    // This line goes with the old content, header included, and the next one opens the file.
    MpLog("last old line\n");
    MpLog("first new line\n");
    EXPECT_EQ(Trail(), "first new line\n");
}

TEST_F(SyncTrail, ClosedOrDisabledLogTakesNothing) {
    MpLogOpen(false);
    EXPECT_EQ(MpLogEnabled, 0);
    plat::srand(1);
    EXPECT_EQ(LoggedRand(1, 6, 7), 6);
    MpLog("dropped\n");
    EXPECT_EQ(Trail(), "Gametime,Index,Ran,Low,High\n1.0106\nVuxKT\n");
}

TEST(RandomDraws, RangesAndWholeUnitSteps) {
    EXPECT_EQ(RandRange(5, 5), 5);
    EXPECT_EQ(RandRange(7, 2), 7);
    EXPECT_EQ(RandFloatCents(0.5f, 0.5f), 0.5f);
    for (int i = 0; i < 50; ++i) {
        const int r = RandRange(1, 3);
        EXPECT_TRUE(r >= 1 && r <= 3);
        const float f = RandFloatCents(1.0f, 1.05f);
        EXPECT_TRUE(f >= 1.0f && f <= 1.05f);
        FixedPos low, high;
        // The bounds 1.5 and 3.7 are cut to 1 and 3, so a result may lie below the low bound.
        low.raw = FixedPos::One * 3 / 2;
        high.raw = FixedPos::One * 37 / 10;
        const FixedPos x = RandFixedRange(low, high, 0);
        EXPECT_EQ(x.raw % FixedPos::One, 0);
        EXPECT_TRUE(x.raw >= FixedPos::One && x.raw <= 3 * FixedPos::One);
    }
    // The span is 2^32 values, one more than 32 bits can count. Any int meets the comparison, so
    // the line shows only that the call returns.
    EXPECT_EQ(LoggedRand(INT32_MIN, INT32_MAX, 0) >= INT32_MIN, true);
    int one[] = {4};
    const uint32_t before = RandDrawCount.load();
    ShuffleInts(one, 1);
    EXPECT_EQ(RandDrawCount.load(), before);
}

} // namespace
