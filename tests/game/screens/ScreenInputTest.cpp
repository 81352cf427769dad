// Input on a screen of the manager with lists, menus, scroll buttons and
// entry boxes: a click that takes the focus and propagates, the release that
// ends a thumb drag instead of clicking, Tab with one entry box, arrows and
// the wheel, the first focus on every open, and a "setvar" run on open that
// the boxes see.
#include "tests/game/screens/ScreenManagerFixture.h"
#include "tests/game/screens/ScreenWidgetsFixture.h"

#include "game/screens/widgets/ScrEdits.h"
#include "game/screens/widgets/ScrLists.h"
#include "game/screens/widgets/ScrScreen.h"
#include "game/screens/widgets/ScrScroll.h"
#include "platform/win32/VirtualKeys.h"

#include <array>

namespace {

class ScreenInputTest : public ScreenManagerTest {
protected:
    // A list of 20 items at (10, 10, 110, 110) with up and down buttons at
    // x 120 and a thumb between them; `extra` rows follow.
    void LoadScrolling(const std::vector<Row>& extra = {}) {
        UiList& list = store.StartList("&items", "");
        for (int32_t i = 0; i < 20; ++i)
            list.items.push_back({1, "item" + std::to_string(i), "", "", ""});
        std::vector<std::string> rows = {
            NewRow("Scroll"),
            Row("LIST", "", "", "", "0", 10, 10, 100, 100, "", "", "&items:$item").Text(),
            Row("SCROLL", "", "", "", "-1", 120, 10, 10, 10, "", "", "&items").Text(),
            Row("SCROLL", "", "", "", "1", 120, 100, 10, 10, "", "", "&items").Text(),
            Row("THUMB", "", "", "", "0", 0, 0, 10, 10, "", "", "&items").Text()};
        for (const Row& row : extra)
            rows.push_back(row.Text());
        Load(rows);
        manager->OpenScreen("Scroll", -1);
    }
    CScrList& List() const { return static_cast<CScrList&>(*manager->Current()->widgets[1]); }
    void Press(int key, float wheel = 0.0f, int32_t code = 0) {
        std::array<uint8_t, 256> keys{};
        if (key)
            keys[static_cast<size_t>(key)] = key == VK_UP || key == VK_DOWN ? 0x80 : 0x2;
        App.messageInput.clear();
        if (code)
            App.messageInput = {code};
        manager->HandleKeys(keys.data(), wheel, {50, 50});
    }
};

// A menu button takes the focus from the entry box and the name its command
// sets is propagated, so the list watching it re-reads.
TEST_F(ScreenInputTest, AClickTakingTheFocusMovesItAndPropagatesTheName) {
    store.StartList("&menu", "").items = {{3, "Go", "&setvar:#changed:1", "", ""}};
    store.StartList("&names", "").items = {{1, "old", "", "", ""}};
    Load({NewRow("Form"), "EDIT,e,$first,,,0,0,0,100,10,0,0,,,,,,",
          Row("LISTMENU", "", "", "", "0", 0, 20, 100, 40, "", "", "&menu:$pick").Text(),
          "LIST,l,,,,0,0,70,100,30,0,0,,,&names:$name,#changed,,"});
    manager->OpenScreen("Form", -1);
    ScrScreen& screen = *manager->Current();
    auto& edit = static_cast<CScrEdit&>(*screen.widgets[1]);
    auto& menu = static_cast<CScrList&>(*screen.widgets[2]);
    ASSERT_EQ(screen.focus, &edit);
    ASSERT_EQ(menu.texts, std::vector<std::string>{"Go"});
    menu.rowHeight = 10;

    store.StartList("&names", "").items = {{1, "new", "", "", ""}};
    EXPECT_TRUE(manager->ClickAt(5, 25));
    EXPECT_EQ(gui.ran, std::vector<std::string>{"setvar:#changed:1"});
    EXPECT_EQ(screen.focus, &menu);
    EXPECT_FALSE(edit.focused);
    std::string out;
    EXPECT_EQ(store.GetText("$name", out), "new") << "the list watching the name followed";
}

// The release after a press on the thumb ends the drag and clicks nothing
// beneath it; the next click reaches the button.
TEST_F(ScreenInputTest, TheReleaseEndingADragIsNotAClick) {
    LoadScrolling({Row("BUTTON", "", "", "", "0", 120, 21, 10, 10, "", "", "setvar:$a:1")});
    auto& thumb = static_cast<CScrThumb&>(*manager->Current()->widgets[4]);
    ASSERT_EQ(thumb.rect.top, 21);
    manager->HoverAt(125, 25);
    manager->MouseDownAt(125, 25);
    ASSERT_TRUE(thumb.dragging);
    EXPECT_TRUE(manager->ClickAt(125, 25));
    EXPECT_TRUE(gui.ran.empty());
    EXPECT_FALSE(thumb.dragging);
    EXPECT_TRUE(manager->ClickAt(125, 25));
    EXPECT_EQ(gui.ran, std::vector<std::string>{"setvar:$a:1 forced"});
}

// Arrows scroll the list under the pointer while held; the wheel scrolls
// after whatever the keys did, Escape included.
TEST_F(ScreenInputTest, ArrowsAndTheWheelScrollTheHotList) {
    LoadScrolling();
    CScrList& list = List();
    list.value = 5;
    Press(VK_DOWN);
    EXPECT_EQ(list.value, 5) << "the list is not under the pointer";
    manager->HoverAt(50, 50);
    ASSERT_TRUE(list.hot);
    const struct {
        int key;
        float wheel;
        int32_t top;
    } cases[] = {
        {VK_DOWN, 0.0f, 6}, {VK_UP, 0.0f, 4},    {0, -1.0f, 6},
        {0, 2.0f, 4},       {VK_DOWN, -1.0f, 7}, {VK_ESCAPE, -1.0f, 6},
    };
    for (const auto& c : cases) {
        list.value = 5;
        Press(c.key, c.wheel);
        EXPECT_EQ(list.value, c.top) << "key " << c.key << " wheel " << c.wheel;
    }
}

// Tab with one entry box keeps the focus on it; typing still reaches it.
// Every open starts again from the first entry box.
TEST_F(ScreenInputTest, TabWithOneBoxKeepsItsFocusAndEveryOpenFocusesTheFirstBox) {
    Load({NewRow("One"), ButtonRow("BUTTON", 200, "close"),
          "EDIT,e,$only,,,0,0,20,100,10,0,0,,,,,,", NewRow("Two"),
          "LIST,l,,,,0,0,40,100,40,0,0,,,&names:$name,,,", "EDIT,e,$first,,,0,0,0,100,10,0,0,,,,,,",
          "EDIT,e,$second,,,0,0,20,100,10,0,0,,,,,,"});
    manager->OpenScreen("One", -1);
    ScrScreen& one = *manager->Current();
    auto& only = static_cast<CScrEdit&>(*one.widgets[2]);
    ASSERT_EQ(one.focus, &only);
    Press(VK_TAB);
    EXPECT_EQ(one.focus, &only);
    EXPECT_TRUE(only.focused);
    Press(0, 0.0f, 'q');
    EXPECT_EQ(only.displayText, "q");

    manager->OpenScreen("Two", -1);
    ScrScreen& two = *manager->Current();
    EXPECT_EQ(two.focus, two.widgets[2].get()) << "the list before the boxes takes no focus";
    Press(VK_TAB);
    EXPECT_EQ(two.focus, two.widgets[3].get());
    manager->OpenScreen("Two", -1);
    EXPECT_EQ(two.focus, two.widgets[2].get());
}

// The battle view's handler hands interface commands back to the manager.
class RunningGui : public RecordingGui {
public:
    void HandleUserCommand(const GameCommand& command) override {
        RecordingGui::HandleUserCommand(command);
        manager->ExecuteCommand(command);
    }
    ScreenManager* manager = nullptr;
};

TEST_F(ScreenInputTest, ASetvarRunOnOpenReachesTheBoxesShownBeforeIt) {
    RunningGui running;
    running.manager = manager.get();
    InstallGuiServices(&running);
    store.SetText("$first", "early");
    Load({NewRow("Late"), "EDIT,e,$first,,,0,0,0,100,10,0,0,,,,,,",
          CommandRow("setvar:$first:late")});
    manager->OpenScreen("Late", -1);
    EXPECT_EQ(running.ran, std::vector<std::string>{"setvar:$first:late"});
    EXPECT_EQ(static_cast<CScrEdit&>(*manager->Current()->widgets[1]).displayText, "late");
    manager->PopScreen();
    InstallGuiServices(&gui);
}

} // namespace
