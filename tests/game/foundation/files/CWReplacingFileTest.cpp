/*
 * Checks that a file is replaced only by a complete write: data stays out of the target until
 * Close succeeds. The fixture puts "old" in the target before each test, and the tests then look
 * at the target and for a leftover ".tmp" beside it.
 */
#include "game/foundation/files/CWReplacingFile.h"

#include "tests/support/FullDiskFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct ReplacingFileTest : ::testing::Test {
    void SetUp() override { dir.Write("target.dat", "old"); }
    std::string Target() const { return dir.path() + "/target.dat"; }
    bool TemporaryLeft() const { return std::filesystem::exists(Target() + ".tmp"); }
    TempDir dir;
};

TEST_F(ReplacingFileTest, AClosedWriteReplacesTheTarget) {
    CWReplacingFile file;
    ASSERT_TRUE(file.Open(Target(), "wb"));
    EXPECT_TRUE(file.Write("new!", 4));
    EXPECT_EQ(dir.Read("target.dat"), "old");
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(dir.Read("target.dat"), "new!");
    EXPECT_FALSE(TemporaryLeft());
}

TEST_F(ReplacingFileTest, AFailedOrAbandonedWriteKeepsTheOldFile) {
    {
        FullDiskFile file(3);
        ASSERT_TRUE(file.Open(Target(), "wb"));
        EXPECT_TRUE(file.Write("ab", 2));
        EXPECT_FALSE(file.Write("cd", 2));
        // Two of the 3 bytes are used, "cd" does not fit, and "e" does. Close must still fail
        // because of the earlier refusal, or a file with a gap would replace the target.
        EXPECT_TRUE(file.Write("e", 1));
        EXPECT_EQ(file.Close(), -1);
    }
    EXPECT_EQ(dir.Read("target.dat"), "old");
    EXPECT_FALSE(TemporaryLeft());
    {
        CWReplacingFile file;
        ASSERT_TRUE(file.Open(Target(), "wb"));
        // Leaving the scope without Close drops the new data.
        file.Write("never", 5);
    }
    EXPECT_EQ(dir.Read("target.dat"), "old");
    EXPECT_FALSE(TemporaryLeft());
}

TEST_F(ReplacingFileTest, AnUnopenableTargetFailsToClose) {
    CWReplacingFile file;
    EXPECT_FALSE(file.Open(dir.path() + "/no/such/folder/x.dat", "wb"));
    EXPECT_FALSE(file.Write("x", 1));
    // A caller that checks only Close still learns that nothing was written.
    EXPECT_EQ(file.Close(), -1);
}

} // namespace
