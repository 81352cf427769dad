/*
 * Follows file searches across the content sources of the game folder fixture, then checks the
 * sums and name lists built on such searches. A search gathers its matches in source order, and
 * NextFile hands them out one at a time or jumps to the last one. Each copy of a table contains
 * the name of its source, so comparing texts shows both which sources were searched and in what
 * order. Flags and a few globals narrow the search.
 */
#include "tests/game/foundation/sources/GameFolderFixture.h"

#include "game/foundation/files/DataSums.h"
#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/files/PackageConstants.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

std::string Text(CWMemFile& file) {
    std::string text(file.Size(), '\0');
    // Rewinds first, so the result does not depend on where loading or an earlier read left the
    // position.
    file.Rewind();
    file.Read(text.data(), file.Size());
    return text;
}

// Every match of one search, loaded in order.
Texts LoadAll(const char* category, const char* pattern, uint32_t flags = 0) {
    FileSearch search;
    MakeFileSearch(nullptr, pattern, search, category, flags);
    Texts texts;
    CWMemFile file;
    // One memory file serves all matches, so its text must be copied out before the next call
    // replaces it.
    while (search.NextFile(file, false, nullptr))
        texts.push_back(Text(file));
    file.Close();
    return texts;
}

TEST_F(GameFolderTest, EveryMatchComesInSourceOrderAndEveryPathOpens) {
    FileSearch search;
    ASSERT_TRUE(search.Start("Logistics\\", "unitattributes.csv", nullptr, 0));
    ASSERT_EQ(search.ResultCount(), 3);
    // The path is in lower case while the folders on disk are not, so opening it must work
    // whatever the case.
    EXPECT_EQ(search.LastPath(), GameLower("mods\\beta\\logistics\\unitattributes.csv"));
    EXPECT_TRUE(FileExists(search.LastPath()));
    // The copy in the user folder is absent because that folder does not serve this category.
    EXPECT_EQ(LoadAll("Logistics\\", "unitattributes.csv"), (Texts{"extra", "base", "beta"}));
    EXPECT_EQ(LoadAll("Logistics\\", "UNITATTRIBUTES.CSV", kSearchSkipMods),
              (Texts{"extra", "base"}));
    EXPECT_EQ(LoadAll("Logistics\\", "unitattributes.csv", kSearchSkipAddOns),
              (Texts{"base", "beta"}));
    SearchBaseOnly = true;
    // Base-only searching drops the mod but keeps the add-on package.
    EXPECT_EQ(LoadAll("Logistics\\", "unitattributes.csv"), (Texts{"extra", "base"}));
    // Reset by hand, because the fixture's TearDown does not touch this flag.
    SearchBaseOnly = false;
}

TEST_F(GameFolderTest, ReaderOfOneFileTakesTheLastMatch) {
    FileSearch search;
    MakeFileSearch(nullptr, "unitattributes.csv", search, "Logistics\\", 0);
    CWMemFile file;
    std::string path;
    // Passing true skips to the last match, here the active mod's copy, which overrides the
    // earlier ones.
    ASSERT_TRUE(search.NextFile(file, true, &path));
    EXPECT_EQ(Text(file), "beta");
    // Taking the last match uses up the search: later calls fail and leave the file empty.
    EXPECT_FALSE(search.NextFile(file, true, &path));
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_FALSE(search.FirstFile(file));
}

TEST_F(GameFolderTest, UserFolderOnlyForTheCategoriesItServes) {
    EXPECT_EQ(LoadAll("Scenarios\\", "*.csv"), Texts{"user scenario"});
    UserFolderWide = false;
    EXPECT_EQ(LoadAll("Scenarios\\", "*.csv"), Texts{"user scenario"});
    UserFolderWide = true;
    FileSearch search;
    // Holds when the search finds nothing or finds at most the three usual copies; a fourth could
    // only come from the user folder.
    EXPECT_FALSE(search.Start(nullptr, "Logistics\\unitattributes.csv", nullptr, 0) &&
                 search.ResultCount() > 3);
}

TEST_F(GameFolderTest, PackageEntriesMatchLikeFiles) {
    FileSearch search;
    ASSERT_TRUE(search.Start("Maps\\", "*.ini", nullptr, 0));
    // Two other packages in the fixture also hold m1.ini, but they are not content sources, so it
    // is found once.
    ASSERT_EQ(search.ResultCount(), 2);
    CWMemFile file;
    std::string entry;
    ASSERT_TRUE(search.NextFile(file, false, &entry));
    // For a match inside a package the reported path is the entry's name in lower case, not a path
    // on disk.
    EXPECT_EQ(entry, "maps\\m1.ini");
    EXPECT_EQ(Text(file), "one");
    ASSERT_TRUE(search.NextFile(file, false, &entry));
    EXPECT_EQ(Text(file), "two");
    file.Close();
    Texts names;
    search.ListFileNames(names, false);
    EXPECT_EQ(names, (Texts{"m1.ini", "m2.ini"}));
}

TEST_F(GameFolderTest, MultiplayerRulesNeverComeFromModsAndTheHostCopyComesLast) {
    MpDataLoading = true;
    // While multiplayer data loads, the mod's drills.csv is passed over and the copy in the
    // transfer folder is added at the end, where it wins for readers that take the last match.
    EXPECT_EQ(LoadAll("Logistics\\", "drills.csv"), (Texts{"base drills", "host drills"}));
    // gfx.csv is not held to this rule, so the mod's copy still counts.
    EXPECT_EQ(LoadAll("Logistics\\", "gfx.csv"), (Texts{"base gfx", "beta gfx"}));
    MpDataLoading = false;
    EXPECT_EQ(LoadAll("Logistics\\", "drills.csv"), (Texts{"base drills", "beta drills"}));
}

TEST_F(GameFolderTest, OneSourceAndFolderSearches) {
    FileSearch search;
    MakeFileSearch(Game("Mods\\Beta").c_str(), "*.csv", search, "Logistics\\", kSearchOneSource);
    // Three tables lie in this mod's Logistics folder; no other source is consulted.
    EXPECT_EQ(search.ResultCount(), 3);
    // The pattern matches names without an extension, so New.Pack is left out. Abc is listed
    // although it is no content source, because this search looks at the folder itself.
    MakeFileSearch(nullptr, "*.", search, "DLC\\", kSearchFolderOnly);
    Texts names;
    search.ListFileNames(names, false);
    EXPECT_EQ(names, (Texts{"Abc", "Expansion1", "Second"}));
}

TEST_F(GameFolderTest, ExportWritesTheLastMatchOrAnEmptyFile) {
    FileSearch search;
    MakeFileSearch(nullptr, "unitattributes.csv", search, "Logistics\\", 0);
    // The out folder does not exist yet, so the export has to create it.
    ExportFoundFile(dir.path() + "/out/", "copy.csv", search);
    MakeFileSearch(nullptr, "nothing.csv", search, "Logistics\\", 0);
    // Without a target name the file takes the name that was searched for, and with no match it is
    // still written, but empty.
    ExportFoundFile(dir.path() + "/out/", nullptr, search);
    std::ifstream copy(dir.path() + "/out/copy.csv");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "beta");
    EXPECT_TRUE(FileExists(dir.path() + "/out/nothing.csv"));
    EXPECT_EQ(FileSizeOnDisk(dir.path() + "/out/nothing.csv"), 0u);
}

} // namespace

namespace {

TEST_F(GameFolderTest, RuleFileSumTakesTheEarliestCopyWordByWord) {
    uint64_t sum = 0;
    ChecksumLogisticsFiles(sum);
    // Reads four letters as a little-endian word, the way the sum sees them: base becomes
    // 0x65736162.
    const auto word = [](const char* four) {
        return static_cast<int32_t>(uint32_t(uint8_t(four[0])) | uint32_t(uint8_t(four[1])) << 8 |
                                    uint32_t(uint8_t(four[2])) << 16 |
                                    uint32_t(uint8_t(four[3])) << 24);
    };
    // drills.csv and gfx.csv from Base\ (one word each); unitattributes.csv
    // from the add-on package holds fewer than 8 bytes.
    const auto term = [](int weight, int32_t value) {
        const uint32_t product = static_cast<uint32_t>(weight) * static_cast<uint32_t>(value);
        return static_cast<uint64_t>(int64_t{static_cast<int32_t>(product)});
    };
    // The texts of drills.csv and gfx.csv have 11 and 8 bytes, two whole words each, and the last
    // whole word is left out. One word per file remains, and the weights run on from the first
    // file to the second.
    const uint64_t expected = package::kSumAddend + term(package::kSumWeights[0], word("base")) +
                              term(package::kSumWeights[1], word("base"));
    EXPECT_EQ(sum, expected);
}

TEST(DataSums, ScenarioFolderSumsTheFieldsOfItsFiles) {
    TempDir dir;
    dir.Write("Scen/scenario.csv", "1,2\r\n");
    dir.Write("Scen/notes.txt", "3\r\n");
    // Neither csv nor txt, so its 99 must not show up in the sum.
    dir.Write("Scen/other.dat", "99\r\n");
    uint64_t sum = 0;
    ChecksumScenarioFolder(dir.path() + "/Scen", sum);
    const auto& w = package::kSumWeights;
    // The weights show the order: scenario.csv takes the first two and notes.txt the third,
    // although it sorts earlier by name.
    EXPECT_EQ(sum,
              package::kSumAddend +
                  static_cast<uint64_t>(int64_t{w[0]} * 1 + int64_t{w[1]} * 2 + int64_t{w[2]} * 3));
}

} // namespace

namespace {

TEST(FileSearchNames, NewestFirstOrdersByLastWriteTime) {
    TempDir dir;
    dir.Write("T/a.csv", "a");
    dir.Write("T/b.csv", "b");
    dir.Write("T/c.csv", "c");
    const auto now = std::filesystem::file_time_type::clock::now();
    // Times are set explicitly because files written in quick succession can end up with equal
    // ones. The order by age, b, a, c, differs from the order by name.
    std::filesystem::last_write_time(dir.path() + "/T/a.csv", now - std::chrono::hours(1));
    std::filesystem::last_write_time(dir.path() + "/T/b.csv", now);
    std::filesystem::last_write_time(dir.path() + "/T/c.csv", now - std::chrono::hours(2));
    FileSearch search;
    ASSERT_TRUE(search.Start((dir.path() + "/T/").c_str(), "*.csv", nullptr, kSearchFolderOnly));
    Texts names;
    search.ListFileNames(names, false);
    EXPECT_EQ(names, (Texts{"a.csv", "b.csv", "c.csv"}));
    // Cleared so that the second comparison sees only the names of the second listing.
    names.clear();
    search.ListFileNames(names, true);
    EXPECT_EQ(names, (Texts{"b.csv", "a.csv", "c.csv"}));
}

} // namespace
