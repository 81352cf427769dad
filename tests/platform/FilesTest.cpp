/*
 * Checks name matching, listing, stat helpers and folder creation in plat, plus the Win32 find
 * calls, against real files in a temporary folder. The fixture writes a small tree under Data, and
 * the tests ask for it with other letter case and backslashes, so a lookup has to find the real
 * spelling before the check itself can pass. Each test gets a fresh tree, so one test may add
 * folders without disturbing the next.
 */
#include "platform/win32/Files.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Matching ignores case and must reach the end of the name, so *.csv rejects units.csv.bak. A mask
// ending in a bare dot takes names without an extension, and *.* also takes names with no dot,
// such as noext.
TEST(Wildcard, WindowsRules) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*", "anything.txt", true},
        {"*.csv", "Units.CSV", true},
        {"*.csv", "units.csv.bak", false},
        {"unit?.csv", "unit1.csv", true},
        {"unit?.csv", "unit.csv", false},
        {"*.", "README", true},
        {"*.", "readme.txt", false},
        {"a*.", "abc", true},
        {"*.*", "noext", true},
        {"*.*", "a.b", true},
        {"map.*", "map", true},
        {"map.*", "map.ini", true},
        {"map.*", "mapx", false},
        {"*a*b", "xxaYYb", true},
        {"*a*b", "xxaYYbc", false},
        {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::WildcardMatch(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("Data/b.csv", "12345");
        dir.Write("Data/A.csv", "");
        dir.Write("Data/NOEXT", "");
        dir.Write("Data/Sub/x.csv", "");
    }
    std::vector<std::string> Names(const std::string& mask) {
        std::vector<std::string> names;
        for (const auto& e : plat::ListFiles(dir.path() + "\\data\\" + mask))
            names.push_back(e.name);
        return names;
    }
    TempDir dir;
};

TEST_F(FilesTest, ListingIsSortedAndFiltered) {
    EXPECT_EQ(Names("*.csv"), (std::vector<std::string>{"A.csv", "b.csv"}));
    // The order ignores case: by byte value NOEXT would come before b.csv. Folders are listed
    // beside files, and there are no . or .. entries.
    EXPECT_EQ(Names("*"), (std::vector<std::string>{"A.csv", "b.csv", "NOEXT", "Sub"}));
    EXPECT_EQ(Names("*."), (std::vector<std::string>{"NOEXT", "Sub"}));
    EXPECT_TRUE(Names("*.none").empty());
    EXPECT_TRUE(plat::ListFiles(dir.path() + "/missing/*").empty());
}

TEST_F(FilesTest, StatHelpers) {
    const std::string file = dir.path() + "\\DATA\\B.CSV";
    EXPECT_TRUE(plat::FileExists(file));
    EXPECT_FALSE(plat::IsFolder(file));
    EXPECT_TRUE(plat::IsFolder(dir.path() + "\\data\\sub"));
    EXPECT_EQ(plat::FileSize(file), 5u);
    EXPECT_FALSE(plat::FileSize(dir.path() + "/Data/Sub"));
    EXPECT_GT(plat::FileModifiedTime(file).value_or(0), 0);
    EXPECT_FALSE(plat::FileExists(dir.path() + "/nothing"));
    EXPECT_FALSE(plat::FileModifiedTime(dir.path() + "/nothing"));
}

TEST_F(FilesTest, CreateFolderMakesParents) {
    const std::string deep = dir.path() + "\\data\\New\\Deeper";
    EXPECT_TRUE(plat::CreateFolder(deep));
    EXPECT_TRUE(plat::IsFolder(dir.path() + "/Data/New/Deeper"));
    // Creating a folder that already exists counts as success.
    EXPECT_TRUE(plat::CreateFolder(deep));
    // b.csv is a file, so no folder can be made beneath it.
    EXPECT_FALSE(plat::CreateFolder(dir.path() + "/Data/b.csv/under"));
}

TEST_F(FilesTest, FindFirstNextWalkTheListing) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((dir.path() + "\\data\\*.csv").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "A.csv");
    ASSERT_TRUE(FindNextFileA(find, &data));
    EXPECT_STREQ(data.cFileName, "b.csv");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    // The end of the listing is a false return; the handle still has to be closed.
    EXPECT_FALSE(FindNextFileA(find, &data));
    EXPECT_TRUE(FindClose(find));
    EXPECT_EQ(FindFirstFileA((dir.path() + "\\data\\*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileAttributesA((dir.path() + "/data/sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA((dir.path() + "/none").c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
