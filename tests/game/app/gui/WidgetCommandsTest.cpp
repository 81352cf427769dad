// Command lists in widget user strings: the list starts at the bare key, loads
// are posted and close the top window, other commands go to the battle view.
// Buttons of a layout run them when clicked, toggles and radio buttons keep
// their variable.
#include "game/gui/SLayout.h"
#include "tests/game/app/gui/GuiFixture.h"

#include <MyGUI_Button.h>

// A list is read from the bare key, then the key with 1, 2 and so on, and stops at the first
// number that is absent.
TEST_F(GuiTest, WidgetCommandListsRunInOrderAndLoadsEndThem) {
    // OnClick2 is left out, so the pause under OnClick3 lies behind the gap and must not run.
    WriteLayout("Commands", "Back",
                {{"OnClick", "pause"}, {"OnClick1", "setvar:#speed"}, {"OnClick3", "pause"}});
    WriteLayout("Loader", "Back", {{"OnClick", "loadscen:Ligny"}, {"OnClick1", "pause"}});
    WriteLayout("Headless", "Back", {{"OnClick1", "pause"}});
    LayoutRegistry& registry = StartGui();

    registry.PushLayout("Headless");
    std::string changed;
    // The widget has OnClick1 but no OnClick, so the call reports false and nothing is sent.
    EXPECT_FALSE(RunWidgetCommands(Manager().layouts.front()->FirstRoot(), "OnClick", changed));
    EXPECT_TRUE(services.commands.empty()) << "the list starts with the bare key";

    registry.PushLayout("Commands");
    EXPECT_TRUE(RunWidgetCommands(Manager().layouts.front()->FirstRoot(), "OnClick", changed));
    EXPECT_EQ(services.commands, (std::vector<std::string>{"pause", "setvar:#speed"}));
    // The variable named by a setvar command is handed back through the last string argument.
    EXPECT_EQ(changed, "#speed");

    services.commands.clear();
    registry.PushLayout("Loader");
    // All three windows are still in the stack, though they share a layer, since covering a window
    // hides it without closing it.
    ASSERT_EQ(Manager().layouts.size(), 3u);
    bool closed = false;
    // The optional last argument tells the caller that the top window has closed. The widget
    // passed in belonged to that window, so it must not be used after such a result.
    EXPECT_TRUE(
        RunWidgetCommands(Manager().layouts.front()->FirstRoot(), "OnClick", changed, &closed));
    EXPECT_TRUE(closed);
    EXPECT_EQ(Manager().layouts.size(), 2u) << "the top window closed";
    EXPECT_TRUE(services.commands.empty()) << "the rest of the list does not run";
    // The load goes into the command queue and not to the services, which is why the services list
    // stays empty.
    ASSERT_EQ(App.commandQueue.Records().size(), 1u);
    EXPECT_EQ(CommandToString(*App.commandQueue.Records().front()), "loadscen:Ligny");
    // Comparing with 12 requires both bits to be set. A plain test for nonzero would pass with one
    // of them.
    EXPECT_EQ(App.commandQueue.Records().front()->flags & 12u, 12u);
}

TEST_F(GuiTest, ButtonClicksRunTheirCommandsAndKeepToggleAndRadioVariables) {
    // Builds the XML of one button, 100 by 30. The tops used below are 40 apart, so the buttons do
    // not overlap and a click reaches the one meant.
    const auto button = [](const char* name, int top, const std::string& strings) {
        return std::string("<Widget type=\"Button\" skin=\"Button\" position=\"10 ") +
               std::to_string(top) + " 100 30\" name=\"" + name + "\">" + strings + "</Widget>";
    };
    const auto user = [](const char* key, const char* value) {
        return std::string("<UserString key=\"") + key + "\" value=\"" + value + "\"/>";
    };
    // OnCheck names the variable a button keeps. RadioBase gives the value a radio button stores
    // in it, and a button without RadioBase switches between 0 and 1.
    WriteGameFile(
        "Base/Layout/Buttons.layout",
        "<MyGUI type=\"Layout\" version=\"3.2.0\"><Widget type=\"Widget\" skin=\"VuxPanel\" "
        "position=\"100 100 200 200\" layer=\"Back\" name=\"Panel\">" +
            button("Plain", 10, user("OnClick", "pause")) +
            button("Toggle", 50,
                   user("OnCheck", "#music") + user("OnClick", "pause") +
                       user("OnUnClick", "deactivate")) +
            button("Radio", 90,
                   user("OnCheck", "#side") + user("RadioBase", "2") + user("OnClick", "pause")) +
            button("Loader", 130, user("OnCheck", "#loaded") + user("OnClick", "loadscen:Ligny")) +
            "</Widget></MyGUI>");
    StartGui().PushLayout("Buttons");
    // Looks in the front window at the time of the call, so it must not be used once the load has
    // closed the window.
    const auto find = [](const char* name) {
        return Manager().layouts.front()->FirstRoot()->findWidget(name)->castType<MyGUI::Button>();
    };
    // Sends a real press and release 5 pixels inside the button, so the whole input path is
    // tested. Clearing the list first means the result holds the commands of this click alone.
    const auto click = [this](MyGUI::Widget* widget) {
        const MyGUI::IntCoord at = widget->getAbsoluteCoord();
        services.commands.clear();
        Manager().InjectMousePress(at.left + 5, at.top + 5, 0);
        Manager().InjectMouseRelease(at.left + 5, at.top + 5, 0);
        return services.commands;
    };
    using Commands = std::vector<std::string>;

    EXPECT_EQ(click(find("Plain")), Commands{"pause"});
    MyGUI::Button* toggle = find("Toggle");
    // The first click turns the toggle on, so the variable becomes 1 and OnClick runs. The second
    // turns it off again and runs OnUnClick instead.
    EXPECT_EQ(click(toggle), Commands{"pause"});
    EXPECT_EQ(variables.GetNumber("#music"), 1);
    EXPECT_TRUE(toggle->getStateSelected());
    EXPECT_EQ(click(toggle), Commands{"deactivate"}) << "a toggle that is on runs its un-click";
    EXPECT_EQ(variables.GetNumber("#music"), 0);
    EXPECT_FALSE(toggle->getStateSelected());

    // Starting at 1 shows that the 2 expected below was written by the click.
    variables.SetNumber("#side", 1);
    MyGUI::Button* radio = find("Radio");
    for (int round = 0; round < 2; ++round) { // chosen again, it runs again
        EXPECT_EQ(click(radio), Commands{"pause"});
        EXPECT_EQ(variables.GetNumber("#side"), 2);
        EXPECT_TRUE(radio->getStateSelected());
    }

    // The result is ignored because the load is queued and not passed to the services.
    click(find("Loader"));
    EXPECT_TRUE(Manager().layouts.empty()) << "the load closed the window it was clicked in";
    // The variable is kept even though the click closes the window, so it cannot depend on the
    // button still being there afterwards.
    EXPECT_EQ(variables.GetNumber("#loaded"), 1);
    ASSERT_EQ(App.commandQueue.Records().size(), 1u);
    EXPECT_EQ(CommandToString(*App.commandQueue.Records().front()), "loadscen:Ligny");
}
