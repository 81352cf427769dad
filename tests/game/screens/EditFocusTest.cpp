// Entry boxes on a screen of the manager: the first box takes the focus when
// the screen opens, keys reach only the focused box, Tab moves the focus
// round, and Enter runs the box's command and propagates its linked name.
#include "tests/game/screens/ScreenManagerFixture.h"

#include "game/screens/widgets/ScrEdits.h"
#include "game/screens/widgets/ScrLists.h"
#include "game/screens/widgets/ScrScreen.h"
#include "platform/win32/VirtualKeys.h"

#include <array>

namespace {

using EditFocusTest = ScreenManagerTest;

TEST_F(EditFocusTest, TabMovesTheFocusAndEnterRunsTheCommandAndPropagates) {
    store.StartList("&names", "").items = {{1, "old", "", "", ""}};
    Load({NewRow("Form"), "EDIT,e,$first,,,0,0,0,100,10,0,0,,,setvar:#done:1,#changed,,",
          "EDIT,e,$second,,,0,0,20,100,10,0,0,,,,,,",
          "LIST,l,,,,0,0,40,100,40,0,0,,,&names:$name,#changed,,"});
    manager->OpenScreen("Form", -1);
    ScrScreen& screen = *manager->Current();
    auto& first = static_cast<CScrEdit&>(*screen.widgets[1]);
    auto& second = static_cast<CScrEdit&>(*screen.widgets[2]);
    ASSERT_EQ(screen.focus, &first);
    std::array<uint8_t, 256> keys{};
    const auto press = [&](int key, int32_t code) {
        keys = {};
        if (key)
            keys[key] = 0x2;
        App.messageInput = {code};
        manager->HandleKeys(keys.data(), 0.0f, {0, 0});
    };
    press(0, 'a');
    press(VK_TAB, 'x');
    press(0, 'b');
    EXPECT_EQ(first.displayText, "a");
    EXPECT_EQ(second.displayText, "b");
    EXPECT_EQ(screen.focus, &second);
    EXPECT_TRUE(second.focused);
    EXPECT_FALSE(first.focused);
    press(VK_TAB, 'x');
    EXPECT_EQ(screen.focus, &first);

    store.StartList("&names", "").items = {{1, "new", "", "", ""}};
    press(VK_RETURN, 'x');
    EXPECT_EQ(gui.ran, std::vector<std::string>{"setvar:#done:1 forced"});
    std::string out;
    EXPECT_EQ(store.GetText("$name", out), "new") << "the list watching the linked name followed";
}

} // namespace
