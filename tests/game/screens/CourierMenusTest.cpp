/*
 * Checks how courier.csv becomes the menu lists of the variable store, and how the same call
 * restores the lobby password. Load writes the given text into a temporary game folder, rescans
 * the content sources and runs LoadCourierMenus. Texts then flattens one list into a single string
 * for comparison. The game folder, sources and mods are globals, so they are set up and cleared
 * around each test.
 */
#include "game/screens/CourierMenus.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/PackageRegistry.h"
#include "game/foundation/system/GameGlobals.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/TestLanguage.h"

namespace {

// A game folder with courier.csv in Base\ and, when asked, a later copy in a
// DLC folder.
class CourierMenusTest : public ScreensTest {
    TestLanguage language{{"IDS_HOLD", "Hold the line"}, {"IDS_HOLD_PHRASE", "Hold at %s"}};

protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Writing this file creates the DLC folder even for tests that put no courier.csv in it.
        dir.Write("Game/DLC/Extra/readme.txt", "");
        GameFolder = dir.path() + "/Game/";
    }
    void TearDown() override {
        ClearPackageRegistry();
        ContentSources.clear();
        InstalledMods.clear();
        GameFolder.clear();
        ScreensTest::TearDown();
    }
    // An empty string means that no file is written at all, which is not the same as an empty
    // file.
    void Load(const std::string& base, const std::string& extra = {}) {
        if (!base.empty())
            dir.Write("Game/Base/Logistics/courier.csv", base);
        if (!extra.empty())
            dir.Write("Game/DLC/Extra/Logistics/courier.csv", extra);
        ScanContentSources(false, true);
        LoadCourierMenus(store);
    }
    // Gives the title and a colon, then kind|text|link|value|phrase for each item. A missing list
    // gives its own text, so it cannot be mistaken for a list without items.
    std::string Texts(const std::string& listName) const {
        const UiList* list = store.FindList(listName);
        if (!list)
            return "(no list)";
        std::string text = list->title + ":";
        for (const UiListItem& item : list->items) {
            text += " " + std::to_string(item.kind) + "|" + item.text + "|" + item.link + "|" +
                    item.value + "|" + item.phrase;
        }
        return text;
    }
};

// The first row is a header and is skipped. Keywords match in any case, links gain a leading &,
// and a quoted comma stays in the text. Blank rows, rows without a type and the unknown WAIT add
// nothing and log nothing.
TEST_F(CourierMenusTest, RowsFillListsUnderTheirLowerCaseNames) {
    Load("Type,Text,Link,Value,Phrase\r\n"
         "NEW,MainOrders\r\n"
         "item,IDS_HOLD,,hold,IDS_HOLD_PHRASE\r\n"
         "Menu,Attack at,listordertimes,attack,Attack at %s\n"
         "\r\n"
         ",commented,,,\r\n"
         "BUTT,\"Send, now\",sendcourmsg\r\n"
         "WAIT,ignored,,,\r\n"
         "NEW,Second\r\n"
         "ITEM,Only\r\n");
    EXPECT_EQ(Texts("&mainorders"), "MainOrders: 1|Hold the line||hold|Hold at %s"
                                    " 2|Attack at|&listordertimes|attack|Attack at %s"
                                    " 3|Send, now|&sendcourmsg||");
    EXPECT_EQ(Texts("&second"), "Second: 1|Only|||");
    // The lookup itself is case-sensitive: the list is filed in lower case, and only its title
    // keeps the capitals.
    EXPECT_EQ(Texts("&MainOrders"), "(no list)");
    EXPECT_EQ(LogLines(), 0);
}

TEST_F(CourierMenusTest, RowsBeforeTheFirstListLogOnceEachAndAddNothing) {
    Load("header\r\nITEM,a\r\nMENU,b\r\nBUTT,c\r\nNEW,Late\r\nITEM,d\r\n");
    EXPECT_EQ(Texts("&late"), "Late: 1|d|||");
    const std::string log = LogText();
    // One line for each of ITEM, MENU and BUTT ahead of the first NEW; the header is not counted.
    EXPECT_EQ(LogLines(), 3) << log;
    EXPECT_NE(log.find("Bad list definitions in courier.csv file."), std::string::npos);
}

// Both names become &orders, so the second NEW drops the first list's item and brings its own
// spelling of the title.
TEST_F(CourierMenusTest, ALaterListOfTheSameNameStartsAfresh) {
    Load("h\nNEW,Orders\nITEM,first\nNEW,ORDERS\nITEM,second\n");
    EXPECT_EQ(Texts("&orders"), "ORDERS: 1|second|||");
}

TEST_F(CourierMenusTest, OnlyTheLastSourcesFileCounts) {
    Load("h\nNEW,BaseOnly\nITEM,x\nNEW,Both\nITEM,base\n", "h\nNEW,Both\nITEM,extra\n");
    EXPECT_EQ(Texts("&both"), "Both: 1|extra|||");
    // The later file replaces the base file as a whole. Nothing is merged, so a list found only in
    // the base file is missing.
    EXPECT_EQ(Texts("&baseonly"), "(no list)");
}

TEST_F(CourierMenusTest, RestoresTheRememberedPasswordAndEmptiesTheCheck) {
    std::string sealed = "remembered";
    // Called with false, this stores the password that the load is then expected to bring back.
    ASSERT_TRUE(AccessLobbyDat(false, sealed));
    store.SetLocal("$lobbypasscheck", "typed");
    Load("h\nNEW,Orders\n");
    EXPECT_EQ(store.ResolveText("$lobbypass"), "remembered");
    EXPECT_EQ(store.ResolveText("$lobbypasscheck"), "");
    EXPECT_TRUE(GameSettings.empty());
}

TEST_F(CourierMenusTest, WithoutCourierFileListsStayEmptyAndThePasswordLoads) {
    std::string sealed = "remembered";
    ASSERT_TRUE(AccessLobbyDat(false, sealed));
    Load("");
    EXPECT_EQ(store.FindList("&orders"), nullptr);
    EXPECT_EQ(store.ResolveText("$lobbypass"), "remembered");
    std::filesystem::remove(UserDataFolder + "Lobby.dat");
    store.SetLocal("$lobbypass", "stale");
    // Called directly, as the sources are already scanned. With the file gone, the old password
    // must be emptied rather than kept.
    LoadCourierMenus(store);
    EXPECT_EQ(store.ResolveText("$lobbypass"), "");
}

TEST_F(CourierMenusTest, TheDemoContentHoldsOneCourierList) {
    const std::string demo = VUX_FIXTURES_DIR "/../../content/Base/Logistics/courier.csv";
    std::ifstream in(demo, std::ios::binary);
    // If the demo file cannot be opened the text is empty, nothing is written, and the test stops
    // at the missing list.
    Load(std::string(std::istreambuf_iterator<char>(in), {}));
    const UiList* list = store.FindList("&courier");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 3u);
    EXPECT_EQ(list->items[0].kind, kUiItem);
    EXPECT_EQ(list->items[1].kind, kUiSubMenu);
    EXPECT_EQ(list->items[2].kind, kUiButton);
    EXPECT_EQ(LogLines(), 0);
}

} // namespace
