#include "game/foundation/files/CWReplacingFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A stream that takes a fixed number of bytes and then fails, like a full disk.
class FailingFile : public CWReplacingFile {
public:
    explicit FailingFile(uint32_t budget) : budget_(budget) {}

protected:
    bool WriteBytes(const void* bytes, uint32_t count) override {
        if (count > budget_)
            return false;
        budget_ -= count;
        return CWReplacingFile::WriteBytes(bytes, count);
    }

private:
    uint32_t budget_;
};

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
    EXPECT_EQ(Slurp(Target()), "old");
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(Slurp(Target()), "new!");
    EXPECT_FALSE(TemporaryLeft());
}

TEST_F(ReplacingFileTest, AFailedOrAbandonedWriteKeepsTheOldFile) {
    {
        FailingFile file(3);
        ASSERT_TRUE(file.Open(Target(), "wb"));
        EXPECT_TRUE(file.Write("ab", 2));
        EXPECT_FALSE(file.Write("cd", 2));
        EXPECT_TRUE(file.Write("e", 1));
        EXPECT_EQ(file.Close(), -1);
    }
    EXPECT_EQ(Slurp(Target()), "old");
    EXPECT_FALSE(TemporaryLeft());
    {
        CWReplacingFile file;
        ASSERT_TRUE(file.Open(Target(), "wb"));
        file.Write("never", 5);
    }
    EXPECT_EQ(Slurp(Target()), "old");
    EXPECT_FALSE(TemporaryLeft());
}

TEST_F(ReplacingFileTest, AnUnopenableTargetFailsToClose) {
    CWReplacingFile file;
    EXPECT_FALSE(file.Open(dir.path() + "/no/such/folder/x.dat", "wb"));
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_EQ(file.Close(), -1);
}

} // namespace
