// The menu list over the demo courier menus and over nested list variables:
// opening and leaving sub-menus, button rows running their command, leaves
// queued through the patterns of every open level, patterns used as written.
#include "tests/game/screens/ScreenManagerFixture.h"
#include "tests/game/screens/ScreenWidgetsFixture.h"

#include "game/foundation/files/ContentSources.h"
#include "game/screens/CourierMenus.h"
#include "game/screens/widgets/ScrListMenu.h"

namespace {

class MenuListTest : public ScreenWidgetsTest {
protected:
    void SetUp() override {
        ScreenWidgetsTest::SetUp();
        previousGui = InstallGuiServices(&gui);
    }
    void TearDown() override {
        InstallGuiServices(previousGui);
        ScreenWidgetsTest::TearDown();
    }
    CScrListMenu& MakeMenu(const std::string& token) {
        ScrScreen& screen =
            Build(Background(0, 0, 0),
                  {{"LISTMENU", "", "", "", "0", 10, 10, 200, 200, "", "", token + ":$pick"}});
        auto& menu = static_cast<CScrListMenu&>(*screen.widgets[1]);
        menu.Update();
        TextStyle style = Style("Default", 'L', 0, 0);
        menu.DrawContents(1.0f, 0, &style, nullptr);
        return menu;
    }
    int32_t ClickRow(CScrListMenu& menu, int32_t row) {
        std::string changed;
        return menu.Click(20, 10 + row * menu.rowHeight + 1, false, changed);
    }
    std::string Pending() const {
        std::string text;
        for (const std::string& name : store.PendingNames())
            text += name + "|";
        store.JoinPendingValues(text);
        return text;
    }

    RecordingGui gui;
    GuiServices* previousGui = nullptr;
};

TEST_F(MenuListTest, TheDemoCourierMenuOpensLevelsQueuesLeavesAndRunsItsButton) {
    std::filesystem::create_directories(GameFolder + "Base/Logistics");
    std::filesystem::copy_file(std::string(VUX_CONTENT_DIR) + "/Base/Logistics/courier.csv",
                               GameFolder + "Base/Logistics/courier.csv");
    ScanContentSources(false, true);
    LoadCourierMenus(store);
    CScrListMenu& menu = MakeMenu("&courier");
    ASSERT_EQ(menu.texts, (std::vector<std::string>{"Hold your position", "Attack at", "Send"}));
    ASSERT_GT(menu.rowHeight, 0);

    EXPECT_EQ(ClickRow(menu, 1), kClickNotTaken) << "a sub-menu lets the click go on";
    ASSERT_EQ(menu.levels.size(), 1u);
    ASSERT_GT(menu.texts.size(), 2u);
    EXPECT_EQ(menu.texts[0], "..");
    EXPECT_EQ(menu.keys[0], "-1");
    const std::string time = menu.texts[1];
    const std::string ticks = menu.keys[1];
    EXPECT_EQ(ClickRow(menu, 1), kClickTaken);
    EXPECT_EQ(Pending(), "Attack at " + time + "|" + ticks + "\\");
    std::string out;
    EXPECT_EQ(store.GetText("$pick", out), time);

    EXPECT_EQ(ClickRow(menu, 0), kClickNotTaken);
    EXPECT_TRUE(menu.levels.empty());
    EXPECT_EQ(menu.texts.size(), 3u);
    const size_t queued = store.PendingNames().size();
    EXPECT_EQ(ClickRow(menu, 2), kClickTakeFocus);
    EXPECT_EQ(store.PendingNames().size(), queued + 1) << "the button queues its own pair";
    ASSERT_EQ(gui.ran.size(), 1u);
    EXPECT_NE(gui.ran[0].find("sendcourmsg"), std::string::npos) << gui.ran[0];
    EXPECT_EQ(ClickRow(menu, 0), kClickTaken);
    EXPECT_EQ(store.PendingNames().back(), "Hold your position");
}

TEST_F(MenuListTest, ALeafIsFormattedThroughEveryLevelAndOddPatternsStandAsWritten) {
    store.StartList("&top", "").items = {{2, "Mid", "&mid", "go %s", "Order %s"},
                                         {2, "Odd", "&odd", "", "At %d"},
                                         {1, "Plain", "", "3", "plain"}};
    store.StartList("&mid", "").items = {{2, "Deep", "&leaf", "", "now %s"}};
    store.StartList("&leaf", "").items = {{1, "Fire", "", "7", "fire"}};
    store.StartList("&odd", "").items = {{1, "Any", "", "1", "any"}};
    CScrListMenu& menu = MakeMenu("&top");
    ClickRow(menu, 0);
    ClickRow(menu, 1);
    EXPECT_EQ(menu.levels.size(), 2u);
    EXPECT_EQ(ClickRow(menu, 1), kClickTaken);
    EXPECT_EQ(Pending(), "Order now fire|go 7\\");

    store.ClearAssignments();
    ClickRow(menu, 0);
    ClickRow(menu, 0);
    ClickRow(menu, 1);
    ClickRow(menu, 1);
    ClickRow(menu, 0);
    ClickRow(menu, 1);
    ClickRow(menu, 1);
    EXPECT_EQ(store.PendingNames(), (std::vector<std::string>{"At %d", "At %d"}));
    const std::string log = LogText();
    size_t logged = 0;
    for (size_t at = 0; (at = log.find("used as written", at)) != std::string::npos; ++at)
        ++logged;
    EXPECT_EQ(logged, 1u) << log;

    store.ClearAssignments();
    ClickRow(menu, 0);
    EXPECT_EQ(menu.texts[2], "Plain");
    EXPECT_EQ(ClickRow(menu, 2), kClickTaken);
    EXPECT_EQ(Pending(), "plain|3\\");
}

} // namespace
