/*
 * Runs the file helpers against real files in a temporary folder, asking with Windows-style names
 * whose case often differs from the name on disk. Each test builds its own small tree, calls a
 * helper and then checks the disk or the returned list. The restart test also sets the global
 * folder paths that the helpers read, and clears them at its end. Terrain sections and package
 * names are checked on texts in memory.
 */
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/system/GameGlobals.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Windows-style name of a path inside the temporary folder.
std::string Win(const TempDir& dir, const std::string& relative) {
    return dir.path() + "\\" + relative;
}

TEST(FileUtils, FoldersAndDeletion) {
    TempDir dir;
    dir.Write("empty.txt", "");
    dir.Write("Saves/a_1.sav", "1");
    dir.Write("Saves/A_2.SAV", "2");
    dir.Write("Saves/b_1.sav", "3");
    // A folder whose name fits the delete pattern below. It must survive, because
    // DeleteMatchingFiles removes files only.
    fs::create_directories(dir.path() + "/Saves/x_9.sav");

    EXPECT_FALSE(IsFolder(Win(dir, "empty.txt")));
    EXPECT_TRUE(IsFolder(Win(dir, "SAVES")));
    EXPECT_FALSE(IsFolder("a"));
    EXPECT_FALSE(IsFolder(Win(dir, "none")));

    EXPECT_TRUE(DeleteMatchingFiles(Win(dir, "saves\\?_*.sav")));
    std::vector<std::string> left;
    // With true the list holds bare names; with false, as in the Listings test, each name comes
    // with the folder that was asked for. Folders are listed too, which is how x_9.sav shows up
    // here.
    ListFiles(Win(dir, "Saves\\*"), left, true);
    EXPECT_EQ(left, (std::vector<std::string>{"x_9.sav"}));

    EXPECT_FALSE(DeleteFileForced(Win(dir, "Saves")));
    EXPECT_TRUE(DeleteFileForced(Win(dir, "EMPTY.txt")));
    EXPECT_FALSE(DeleteFileForced(Win(dir, "empty.txt")));
}

TEST(FileUtils, EmptyFolderKeepsSubFoldersUnlessRecursing) {
    TempDir dir;
    dir.Write("F/a.txt", "a");
    dir.Write("F/Sub/b.txt", "b");
    dir.Write("F/Sub/Deeper/c.txt", "c");
    // The result tells whether the folder ended up empty: a.txt is deleted, but Sub stays, so the
    // call returns false.
    EXPECT_FALSE(EmptyFolder(Win(dir, "F"), false));
    EXPECT_FALSE(fs::exists(dir.path() + "/F/a.txt"));
    EXPECT_TRUE(fs::exists(dir.path() + "/F/Sub/b.txt"));
    // A trailing backslash is accepted, and F itself is kept even when everything below it goes.
    EXPECT_TRUE(EmptyFolder(Win(dir, "f\\"), true));
    EXPECT_TRUE(fs::exists(dir.path() + "/F"));
    EXPECT_TRUE(fs::is_empty(dir.path() + "/F"));
    // A path ending in a dot entry is refused, and a missing folder counts as a failure, not as
    // already empty.
    EXPECT_FALSE(EmptyFolder(Win(dir, "F\\."), true));
    EXPECT_FALSE(EmptyFolder(Win(dir, "none"), true));
}

TEST(FileUtils, EmptyingAFolderRemovesLinksButNotWhatTheyPointAt) {
    TempDir dir;
    dir.Write("Keep/precious.txt", "p");
    dir.Write("F/a.txt", "a");
    fs::create_directory_symlink(dir.path() + "/Keep", dir.path() + "/F/link");
    EXPECT_TRUE(EmptyFolder(Win(dir, "F"), true));
    EXPECT_TRUE(fs::is_empty(dir.path() + "/F"));
    EXPECT_TRUE(fs::exists(dir.path() + "/Keep/precious.txt"));

    // The link leads back to its own folder. A listing that followed it would descend without end,
    // so the link is neither entered nor listed.
    fs::create_directory_symlink(dir.path() + "/F", dir.path() + "/F/loop");
    std::vector<std::string> out;
    ListFilesRecursive(Win(dir, "F"), Win(dir, ""), out);
    EXPECT_TRUE(out.empty());
}

TEST(FileUtils, Listings) {
    TempDir dir;
    dir.Write("Scen/b.txt", "");
    dir.Write("Scen/a.TXT", "");
    dir.Write("Scen/.hidden.txt", "");
    dir.Write("Scen/scenario.ini", "");
    dir.Write("Scen/Deep/Er/x.csv", "");
    std::vector<std::string> out;
    // Six fixed names come first whether or not they exist; here only scenario.ini does. The text
    // files follow in sorted order, without the hidden one, and scenario.ini is not repeated.
    ListScenarioFiles(Win(dir, "scen"), out);
    EXPECT_EQ(out, (std::vector<std::string>{"restartmp.ini", "scenario.csv", "scenario.ini",
                                             "maplocations.csv", "battlescript.csv", "casfx.csv",
                                             "a.TXT", "b.txt"}));
    out.clear();
    ListFiles(Win(dir, "Scen\\*.txt"), out, false);
    EXPECT_EQ(out, (std::vector<std::string>{Win(dir, "Scen\\a.TXT"), Win(dir, "Scen\\b.txt")}));
    out.clear();
    // The second argument is the prefix cut from each result, so the names start at Scen. Unlike
    // the pattern listing, this one includes hidden files. The sort is needed because the test
    // does not rely on the order of the walk.
    ListFilesRecursive(Win(dir, "Scen"), Win(dir, ""), out);
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<std::string>{"Scen\\.hidden.txt", "Scen\\Deep\\Er\\x.csv",
                                             "Scen\\a.TXT", "Scen\\b.txt", "Scen\\scenario.ini"}));
}

TEST(FileUtils, FindFileInTreeAndRestartSave) {
    TempDir dir;
    dir.Write("Maps/One/map.ini", "");
    dir.Write("Maps/Two/Three/target.dat", "x");
    dir.Write("Transfer/restartmp.ini", "[Files]\r\nName=Battle 1\r\n");
    dir.Write("Saves/Battle 1.sav", "s");
    // The sub-folders are listed from the folder text itself, so an absolute
    // folder with an empty game folder searches one tree.
    std::string path;
    const std::string maps = Win(dir, "Maps");
    EXPECT_TRUE(FindFileInTree(maps, "TARGET.dat", path));
    // The result carries the file name as the caller spelled it, not as it is on disk.
    EXPECT_EQ(path, maps + "\\Two\\Three\\TARGET.dat");
    GameFolder = dir.path() + "\\";
    EXPECT_TRUE(FindFileInTree("Maps\\One", "MAP.INI", path));
    EXPECT_EQ(path, GameFolder + "Maps\\One\\MAP.INI");
    EXPECT_FALSE(FindFileInTree(maps, "missing.dat", path));

    MpTransferFolder = Win(dir, "Transfer\\");
    SavedGamesFolder = Win(dir, "Saves\\");
    std::string save = "old";
    // The Name entry of restartmp.ini, "Battle 1", is joined to the saved games folder and given
    // .sav. The save must exist: once it is removed, the second call empties the text instead of
    // leaving the old path.
    FindRestartSave(save);
    EXPECT_EQ(save, SavedGamesFolder + "Battle 1.sav");
    fs::remove(dir.path() + "/Saves/Battle 1.sav");
    FindRestartSave(save);
    EXPECT_EQ(save, "");
    // These are globals, so they are emptied to keep later tests from searching in a folder of
    // this one.
    GameFolder.clear();
    MpTransferFolder.clear();
    SavedGamesFolder.clear();
}

TEST(FileUtils, TerrainSectionsAndPackageNames) {
    // A section runs from its header to the next TERRAIN TABLE line or the end of the file. Blank
    // lines are dropped, and an unknown name gives no lines.
    const std::string text = "TERRAIN TABLE SOUNDS\r\ns1,a\r\n\r\ns2,b\r\nTERRAIN TABLE BRUSH\r\n"
                             "b1\r\nTERRAIN TABLE FORTS\r\nf1\r\n";
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {{"SOUNDS", {"s1,a", "s2,b"}}, {"BRUSH", {"b1"}}, {"FORTS", {"f1"}}, {"NONE", {}}};
    for (const auto& c : cases) {
        CWMemFile file;
        file.Write(text.data(), static_cast<uint32_t>(text.size()));
        file.Rewind();
        std::vector<std::string> lines;
        ReadTerrainTableSection(lines, c.name, file);
        EXPECT_EQ(lines, c.lines) << c.name;
    }

    // The extension is removed anywhere in the name, in any case, until none is left. In
    // ".v.vuxux" cutting the inner .vux joins the rest into a new .vux, which must go as well.
    const struct {
        const char* in;
        const char* out;
    } names[] = {{"MAP.Vux.vux", "MAP"}, {"a.VUXb", "ab"}, {".v.vuxux", ""}, {"plain", "plain"}};
    for (const auto& n : names) {
        std::string text = n.in;
        EXPECT_EQ(StripPackageExtension(text), n.out) << n.in;
    }
    EXPECT_EQ(AppendWildcard("Saves\\"), "Saves\\*");
}

} // namespace
