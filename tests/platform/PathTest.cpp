/*
 * Checks how Windows-style paths are turned into the real spelling on disk. ResolvePath swaps
 * separators, drops a drive letter and matches existing parts without regard to case; OpenFile
 * accepts the same kind of path, and ResolveInRoot adds the limit that the path stays under a
 * given folder. The last test covers the name checks, which need no files.
 */
#include "platform/win32/Path.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("Logistics/UnitType.csv", "a,b\n");
        dir.Write("Maps/Gettys/map.ini", "[Map]\n");
    }
    TempDir dir;
};

TEST_F(PathTest, CaseMismatchedBackslashPathOpens) {
    const std::string win = dir.path() + "\\LOGISTICS\\unittype.CSV";
    EXPECT_EQ(plat::ResolvePath(win), dir.path() + "/Logistics/UnitType.csv");
    FILE* f = plat::OpenFile(win, "rb");
    ASSERT_NE(f, nullptr);
    // Three bytes are read into four zeroed ones, so the last stays as the terminator.
    char buf[4] = {};
    EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);
    EXPECT_STREQ(buf, "a,b");
    std::fclose(f);
}

TEST_F(PathTest, MissingTailIsKeptAsWritten) {
    EXPECT_EQ(plat::ResolvePath(dir.path() + "\\maps\\gettys\\New\\Out.TXT"),
              dir.path() + "/Maps/Gettys/New/Out.TXT");
}

TEST_F(PathTest, DriveLetterIsDropped) {
    EXPECT_EQ(plat::ResolvePath("C:" + dir.path() + "\\maps"), dir.path() + "/Maps");
}

// The first lookup finds no file and returns the name as written. That miss must not stick once
// Late.CSV exists, or the second lookup would still give late.csv.
TEST_F(PathTest, CacheSeesFilesCreatedLater) {
    EXPECT_EQ(plat::ResolvePath(dir.path() + "/logistics/late.csv"),
              dir.path() + "/Logistics/late.csv");
    dir.Write("Logistics/Late.CSV", "");
    EXPECT_EQ(plat::ResolvePath(dir.path() + "/logistics/late.csv"),
              dir.path() + "/Logistics/Late.CSV");
}

TEST_F(PathTest, ResolveInRootRefusesEscapes) {
    EXPECT_EQ(plat::ResolveInRoot(dir.path(), "logistics\\unittype.csv"),
              dir.path() + "/Logistics/UnitType.csv");
    EXPECT_FALSE(plat::ResolveInRoot(dir.path(), "..\\secret"));
    EXPECT_FALSE(plat::ResolveInRoot(dir.path(), "/etc/passwd"));
}

TEST(PathNames, SafeRelativeAndBareNames) {
    struct Case {
        const char* name;
        bool relative;
        bool bare;
    };
    // A lone dot is relative but names no file, while ..name is an ordinary name that merely
    // starts with two dots.
    const Case cases[] = {
        {"unit.csv", true, true},
        {"Maps\\Gettys\\map.ini", true, false},
        {"a/b", true, false},
        {"..", false, false},
        {"a\\..\\..\\b", false, false},
        {"../b", false, false},
        {"\\Windows\\x", false, false},
        {"/etc/passwd", false, false},
        {"C:\\x", false, false},
        {"c:x", false, false},
        {"", false, false},
        {".", true, false},
        {"..name", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::IsSafeRelativePath(c.name), c.relative) << c.name;
        EXPECT_EQ(plat::IsBareFileName(c.name), c.bare) << c.name;
    }
    // The explicit length keeps the embedded null in the view; without it the text would end at a.
    EXPECT_FALSE(plat::IsSafeRelativePath(std::string_view("a\0b", 3)));
}

} // namespace
