// GUI data files over the layout folder and the add-on and mod sources: the
// override order, the match index, resource lists loaded once per match,
// DataExists against DataPath, the name rule of the three add-ons, names that
// climb out of the folders and folder links.
#include "game/app/gui/CQKVDataManager.h"
#include "game/foundation/files/ContentSources.h"
#include "tests/game/app/gui/GuiFixture.h"
#include "tests/support/TempDir.h"

#include <MyGUI_ResourceManager.h>
#include <MyGUI_ResourceSkin.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The three sources and the plain layout folder give a.xml three matches, one each from Layout,
// ModA and ModB, while b.png exists only in Layout and only.txt only in the top folder of ModB.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("Layout/a.xml", "base");
        dir.Write("Layout/sub/b.png", "base");
        dir.Write("ModA/Layout/a.xml", "A");
        dir.Write("ModB/Layout/deeper/a.xml", "B");
        dir.Write("ModB/only.txt", "B");
        // Nothing is written under Base, so the base copies are found through the resource
        // location added below and not through this entry.
        ContentSources = {dir.path() + "/Base", dir.path() + "/ModA", dir.path() + "/ModB"};
        FirstDlcSource = 1;
        KnownAddOnCount = 0;
        data.addResourceLocation(dir.path() + "/Layout", true);
    }
    // These globals outlive the fixture. Left set, they would send the lookups of later tests in
    // the same process to this test's folder.
    void TearDown() override {
        ContentSources.clear();
        FirstDlcSource = 0;
        KnownAddOnCount = 0;
    }
    std::string At(const std::string& relative) const { return dir.path() + "/" + relative; }

    TempDir dir;
    CQKVDataManager data;
};

} // namespace

TEST_F(DataFiles, LaterSourcesOverrideTheLayoutFolder) {
    // Without an index the last match wins, even when it lies in a subfolder of a mod's layout
    // folder. A.XML gives the same path, so case does not matter.
    EXPECT_EQ(data.DataPath("a.xml", nullptr), At("ModB/Layout/deeper/a.xml"));
    EXPECT_EQ(data.DataPath("A.XML", nullptr), At("ModB/Layout/deeper/a.xml"));
    EXPECT_EQ(data.DataPath("b.png", nullptr), At("Layout/sub/b.png"));
    EXPECT_EQ(data.DataPath("none.png", nullptr), "");
}

TEST_F(DataFiles, TheIndexWalksEveryMatchOnceThenEnds) {
    // With an index the matches come base first, the reverse of the preference without one. A
    // negative start counts as the beginning: three calls return the Layout, ModA and ModB copies,
    // and the third also sets the index to -1, which ends the loop without an extra empty entry.
    int32_t index = -5;
    std::vector<std::string> seen;
    while (index != -1) {
        seen.push_back(data.DataPath("a.xml", &index));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{At("Layout/a.xml"), At("ModA/Layout/a.xml"),
                                              At("ModB/Layout/deeper/a.xml")}));
    // An index past the three matches gives an empty path and -1, as does a name without a match,
    // so a caller looping until -1 still stops.
    index = 7;
    EXPECT_EQ(data.DataPath("a.xml", &index), "");
    EXPECT_EQ(index, -1);
    index = 0;
    EXPECT_EQ(data.DataPath("none.png", &index), "");
    EXPECT_EQ(index, -1);
}

TEST_F(DataFiles, ExistsLooksThroughWholeSourcesPathOnlyThroughTheirLayoutFolders) {
    // The file lies beside ModB's Layout folder and not in it, so DataExists can be true while
    // DataPath has no path to give.
    EXPECT_TRUE(data.DataExists("only.txt"));
    EXPECT_EQ(data.DataPath("only.txt", nullptr), "");
    EXPECT_FALSE(data.DataExists("none.txt"));
    // The list holds bare file names: the picture lies in Layout/sub, but the folder is not part
    // of the result.
    EXPECT_EQ(data.ListDataNames("*.png"), MyGUI::VectorString{"b.png"});
}

TEST_F(DataFiles, TheCollectionPictureNeedsAllThreeAddOns) {
    dir.Write("Layout/menu_main.png", "plain");
    dir.Write("Layout/menu_maincoll.png", "collection");
    KnownAddOnCount = 3;
    // At a count of 3 a request for menu_main.png, in whatever case, is answered with
    // menu_maincoll.png. At 2 the same request gets the plain picture although both files are
    // there.
    EXPECT_EQ(data.DataPath("MENU_MAIN.PNG", nullptr), At("Layout/menu_maincoll.png"));
    KnownAddOnCount = 2;
    EXPECT_EQ(data.DataPath("MENU_MAIN.PNG", nullptr), At("Layout/menu_main.png"));
}

TEST_F(DataFiles, NamesThatClimbOutFindNothing) {
    // Seen from the layout folder, the first name leads to a real file and sub/b.png names one
    // too. The empty results therefore come from the form of the name and not from a missing file.
    for (const char* name : {"../ModA/Layout/a.xml", "sub/b.png", "sub\\b.png", "/etc/passwd",
                             "C:\\a.xml", "..", ""}) {
        EXPECT_EQ(data.DataPath(name, nullptr), "") << name;
        EXPECT_FALSE(data.DataExists(name)) << name;
    }
}

TEST_F(DataFiles, FolderLinksAreNotFollowed) {
    // The first link makes the layout folder its own descendant, so a walk that followed it would
    // meet a.xml again and again. The second would offer ModA's copy by another route.
    std::filesystem::create_directory_symlink(At("Layout"), At("Layout/sub/loop"));
    std::filesystem::create_directory_symlink(At("ModA"), At("Layout/elsewhere"));
    EXPECT_EQ(data.DataPath("b.png", nullptr), At("Layout/sub/b.png"));
    int32_t index = 0;
    int32_t matches = 0;
    // An empty path also ends the loop, so only real matches are counted. The total stays at the
    // three that exist without the links.
    while (index != -1 && !data.DataPath("a.xml", &index).empty()) {
        ++matches;
    }
    EXPECT_EQ(matches, 3);
}

TEST_F(GuiTest, AListedResourceFileLoadsOnceForEveryMatchBaseFirst) {
    // Each copy names its own skin and sets the sizes of "Probe" and, in the
    // first two copies, "Early": the copy loaded last decides a size.
    const auto skins = [](const std::string& name, const std::string& size, bool early) {
        const auto skin = [](const std::string& skinName, const std::string& skinSize) {
            return "<Resource type=\"ResourceSkin\" name=\"" + skinName + "\" size=\"" + skinSize +
                   "\"/>";
        };
        return "<?xml version=\"1.0\"?><MyGUI type=\"Resource\" version=\"1.1\">" +
               skin(name, size) + skin("Probe", size) + (early ? skin("Early", size) : "") +
               "</MyGUI>";
    };
    WriteGameFile("Base/Layout/Probe.xml", skins("FromBase", "1 1", true));
    dir.Write("ModA/Layout/Probe.xml", skins("FromA", "2 2", true));
    dir.Write("ModB/Layout/Probe.xml", skins("FromB", "3 3", false));
    WriteGameFile("Base/Layout/ProbeList.xml",
                  "<?xml version=\"1.0\"?><MyGUI type=\"List\"><List file=\"Probe.xml\"/></MyGUI>");
    StartGui();
    ContentSources = {dir.path() + "/ModA", dir.path() + "/ModB"};
    MyGUI::ResourceManager& resources = MyGUI::ResourceManager::getInstance();
    // The list names Probe.xml once, yet one load has to bring in all three copies. The
    // differently named skins show that each copy was read, and the shared names show in which
    // order.
    resources.load("ProbeList.xml");
    EXPECT_TRUE(resources.isExist("FromBase"));
    EXPECT_TRUE(resources.isExist("FromA"));
    EXPECT_TRUE(resources.isExist("FromB"));
    const auto size = [&](const char* name) {
        return resources.getByName(name)->castType<MyGUI::ResourceSkin>()->getSize();
    };
    // A later resource replaces an earlier one of the same name. Probe goes from 1 1 to 2 2 to 3
    // 3, while Early stops at 2 2 because ModB's copy does not define it.
    EXPECT_EQ(size("Probe"), MyGUI::IntSize(3, 3)) << "the last mod's copy came last";
    EXPECT_EQ(size("Early"), MyGUI::IntSize(2, 2)) << "the base copy came before the first mod's";
}
