// Command lists in widget user strings: the list starts at the bare key, loads
// are posted and close the top window, other commands go to the battle view.
#include "game/app/gui/SLayout.h"
#include "tests/game/app/gui/GuiFixture.h"

TEST_F(GuiTest, WidgetCommandListsRunInOrderAndLoadsEndThem) {
    WriteLayout("Commands", "Back",
                {{"OnClick", "pause"}, {"OnClick1", "setvar:#speed"}, {"OnClick3", "pause"}});
    WriteLayout("Loader", "Back", {{"OnClick", "loadscen:Ligny"}, {"OnClick1", "pause"}});
    WriteLayout("Headless", "Back", {{"OnClick1", "pause"}});
    LayoutRegistry& registry = StartGui();

    registry.PushLayout("Headless");
    std::string changed;
    EXPECT_FALSE(RunWidgetCommands(Manager().layouts.front()->FirstRoot(), "OnClick", changed));
    EXPECT_TRUE(services.commands.empty()) << "the list starts with the bare key";

    registry.PushLayout("Commands");
    EXPECT_TRUE(RunWidgetCommands(Manager().layouts.front()->FirstRoot(), "OnClick", changed));
    EXPECT_EQ(services.commands, (std::vector<std::string>{"pause", "setvar:#speed"}));
    EXPECT_EQ(changed, "#speed");

    services.commands.clear();
    registry.PushLayout("Loader");
    ASSERT_EQ(Manager().layouts.size(), 3u);
    bool closed = false;
    EXPECT_TRUE(
        RunWidgetCommands(Manager().layouts.front()->FirstRoot(), "OnClick", changed, &closed));
    EXPECT_TRUE(closed);
    EXPECT_EQ(Manager().layouts.size(), 2u) << "the top window closed";
    EXPECT_TRUE(services.commands.empty()) << "the rest of the list does not run";
    ASSERT_EQ(App.commandQueue.Records().size(), 1u);
    EXPECT_EQ(CommandToString(*App.commandQueue.Records().front()), "loadscen:Ligny");
    EXPECT_EQ(App.commandQueue.Records().front()->flags & 12u, 12u);
}
