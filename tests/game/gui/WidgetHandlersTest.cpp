// The handlers a layout installs on its widgets: right releases, edits,
// sliders, combo boxes, lists and multi-column lists, each storing its
// variables, running its commands and spreading the change; and what they
// ignore while the window closes, sets up or sits under a message box.
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_Button.h>
#include <MyGUI_ComboBox.h>
#include <MyGUI_EditBox.h>
#include <MyGUI_ListBox.h>
#include <MyGUI_MultiListBox.h>
#include <MyGUI_ScrollBar.h>

using Texts = std::vector<std::string>;

TEST_F(BindingTest, RightReleasesRunOnlyWhereTheReleaseHandlerIsInstalled) {
    variables.SetNumber("#flag", 0);
    // The three buttons differ in what the right button finds: a command list, a list with a
    // toggle variable, and a toggle variable alone.
    SLayout& layout = Open(PanelXml(
        {}, WidgetXml("Button", "Button", "0 0 50 20", "Handled",
                      {{"OnRightClick", "pause"}, {"QKVNoClickComm", "deactivate"}}) +
                WidgetXml("Button", "Button", "0 30 50 20", "Toggle",
                          {{"OnRightClick", "pause"},
                           {"OnRightCheck", "#flag"},
                           {"OnRightUnClick", "deactivate"}}) +
                WidgetXml("Button", "Button", "0 60 50 20", "Bare", {{"OnRightCheck", "#flag"}})));
    Record(layout, "r");

    Click(Find("Handled"), 1);
    // The QKVNoClickComm command runs ahead of the right-click list.
    EXPECT_EQ(services.commands, (Texts{"deactivate", "pause"}));

    services.commands.clear();
    Click(Find("Handled"), 0);
    // A left click still runs the QKVNoClickComm command, which is not tied to one button.
    EXPECT_EQ(services.commands, (Texts{"deactivate"})) << "the right-click list is right only";

    services.commands.clear();
    Click(Find("Toggle"), 1);
    // The flag goes from 0 to 1, so the "on" list OnRightClick runs; OnRightUnClick is kept for
    // the way back to 0.
    EXPECT_EQ(services.commands, (Texts{"pause"}));
    EXPECT_EQ(variables.GetNumber("#flag"), 1);
    EXPECT_EQ(log, (Texts{"r:#flag"}));

    services.commands.clear();
    Click(Find("Bare"), 1);
    // The flag is still 1 from the button before. Had this click been handled, it would have
    // turned to 0.
    EXPECT_EQ(variables.GetNumber("#flag"), 1) << "no release handler: the right check is unread";

    // Set by hand to imitate a window on its way out, and taken back right after the click so that
    // the teardown meets a normal window.
    layout.closing = true;
    Click(Find("Toggle"), 1);
    layout.closing = false;
    EXPECT_TRUE(services.commands.empty()) << "nothing while the window closes";
}

TEST_F(BindingTest, ClickRunsCommandsBeforeTheVariableAndSpreadsRunDepends) {
    // Any value but 0 counts as on, so the first click turns 5 into 0 and runs OnUnClick rather
    // than OnClick.
    variables.SetNumber("#tog", 5);
    SLayout& layout =
        Open(PanelXml({}, WidgetXml("Button", "Button", "0 0 50 20", "Toggle",
                                    {{"OnCheck", "#tog"}, {"OnUnClick", "setvar:#seen"}}) +
                              WidgetXml("Button", "Button", "0 30 50 20", "Plain",
                                        {{"OnClick", "pause"}, {"RunDepends", "#after"}})));
    Record(layout, "r");
    Click(Find("Toggle"));
    EXPECT_EQ(services.commands, (Texts{"setvar:#seen"})) << "5 counts as on";
    EXPECT_EQ(variables.GetNumber("#tog"), 0);
    EXPECT_FALSE(Find("Toggle")->castType<MyGUI::Button>()->getStateSelected());
    // The command list runs first, so its "#seen" is spread before the toggle's own "#tog".
    EXPECT_EQ(log, (Texts{"r:#seen", "r:#tog"})) << "the commands' change spreads first";

    log.clear();
    Click(Find("Plain"));
    // This button has no variable of its own; the one entry comes from RunDepends.
    EXPECT_EQ(log, (Texts{"r:#after"}));
}

TEST_F(BindingTest, ALoadClickedClosesTheWindowAndTheRestOfTheListNeverRuns) {
    // The load stands first in the list, with a second command and a RunDepends after it that must
    // both be skipped once the window is gone.
    Open(PanelXml(
        {}, WidgetXml(
                "Button", "Button", "0 0 50 20", "Load",
                {{"OnClick", "loadscen:Ligny"}, {"OnClick1", "pause"}, {"RunDepends", "#after"}})));
    Click(Find("Load"));
    EXPECT_TRUE(Manager().layouts.empty());
    // The click arrives from inside the GUI's own handling of the button, so destroying the window
    // at once would pull the widget away under its caller.
    EXPECT_EQ(Manager().closedLayouts.size(), 1u) << "kept until the GUI's dispatch is over";
    EXPECT_TRUE(services.commands.empty());
    // The load is put in the command queue as one record and not run during the click.
    ASSERT_EQ(App.commandQueue.Records().size(), 1u);
    // The next input event is the point at which the closed window is let go.
    Manager().InjectMouseMove(0, 0, 0);
    EXPECT_TRUE(Manager().closedLayouts.empty());
}

TEST_F(BindingTest, EditsSlidersAndCombosStoreAndSpreadUnlessIgnored) {
    // IndexBase is added to a widget's position before it is stored: 10 for the slider, 3 for the
    // combo box.
    SLayout& layout = Open(PanelXml(
        {}, WidgetXml("EditBox", "TextBox", "0 0 50 20", "Edit",
                      {{"OnEdit", "$typed"}, {"OnClick", "pause"}, {"QKVDepends1", "#dep"}}) +
                WidgetXml("ScrollBar", "VuxPanel", "0 30 50 20", "Bar",
                          {{"OnSlider", "#slider"}, {"IndexBase", "10"}}) +
                WidgetXml("ComboBox", "VuxPanel", "0 60 50 20", "Combo",
                          {{"OnCombo", "#combo"}, {"IndexBase", "3"}})));
    Record(layout, "r");
    auto* edit = Find("Edit")->castType<MyGUI::EditBox>();
    auto* bar = Find("Bar")->castType<MyGUI::ScrollBar>();
    auto* combo = Find("Combo")->castType<MyGUI::ComboBox>();

    edit->setCaption("Ney");
    // The handlers are called directly, so each check depends on one call and not on how the GUI
    // raises its events.
    layout.OnEditChange(edit);
    EXPECT_EQ(variables.GetTextOrComputed("$typed"), "Ney");
    layout.OnEditAccept(edit);
    EXPECT_EQ(services.commands, (Texts{"pause"}));
    layout.OnScrollChange(bar, 4);
    // Position 4 plus the base of 10.
    EXPECT_EQ(variables.GetNumber("#slider"), 14);
    layout.OnComboChange(combo, MyGUI::ITEM_NONE);
    // ITEM_NONE is taken as -1, so -1 + 3 = 2. Added as the huge unsigned number it is, it would
    // not stand for "nothing picked".
    EXPECT_EQ(variables.GetNumber("#combo"), 2) << "no position is -1 before the base";
    // The edit spreads its QKVDepends1 name and not "$typed"; the slider and the combo box spread
    // their own variables.
    EXPECT_EQ(log, (Texts{"r:#dep", "r:#slider", "r:#combo"}));

    // Two rounds test the two conditions apart: first setting up without a message box, then a
    // message box without setting up. Each must block the handlers alone.
    for (bool settingUp : {true, false}) {
        layout.settingUp = settingUp;
        // The plus turns the lambda into a plain function pointer, which can share the conditional
        // with nullptr.
        MessageBoxOpen = settingUp ? nullptr : +[] { return true; };
        log.clear();
        services.commands.clear();
        // A text other than the stored "Ney", so a handler that still ran would show in the
        // variable.
        edit->setCaption("Soult");
        layout.OnEditChange(edit);
        layout.OnEditAccept(edit);
        layout.OnScrollChange(bar, 1);
        layout.OnComboChange(combo, 1);
        EXPECT_EQ(variables.GetTextOrComputed("$typed"), "Ney");
        EXPECT_EQ(variables.GetNumber("#slider"), 14);
        EXPECT_EQ(variables.GetNumber("#combo"), 2);
        EXPECT_TRUE(log.empty() && services.commands.empty());
    }
    layout.settingUp = false;
    // The hook is a global, so one left set would make later tests ignore their input.
    MessageBoxOpen = nullptr;
}

TEST_F(BindingTest, ListPicksSetNameValueAndNumber) {
    SLayout& layout = Open(PanelXml(
        {},
        WidgetXml("ListBox", "VuxPanel", "0 0 50 50", "Texts",
                  {{"OnDblList", "$corps"}, {"OnClick", "pause"}}) +
            WidgetXml("ListBox", "VuxPanel", "60 0 50 50", "Numbers", {{"OnList", "#count"}}) +
            WidgetXml("MultiListBox", "VuxPanel", "0 60 100 50", "Multi", {{"OnMulti", "$row"}})));
    Record(layout, "r");
    auto* texts = Find("Texts")->castType<MyGUI::ListBox>();
    // The item's data is its value as a std::string, kept apart from the caption the list shows.
    texts->addItem("First Corps", std::string("17"));
    // With one item the valid index is 0, so 1 is the first one past the end.
    layout.OnListSelect(texts, 1);
    EXPECT_TRUE(log.empty()) << "an index past the items is ignored";
    layout.OnListSelect(texts, 0);
    EXPECT_EQ(variables.GetTextOrComputed("$corps"), "First Corps");
    // For a "$" name the caption goes into the variable itself, and the value into the name with
    // "ID" added, as text and as a number.
    EXPECT_EQ(variables.GetTextOrComputed("$corpsID"), "17");
    EXPECT_EQ(variables.GetNumber("#corpsID"), 17);
    EXPECT_EQ(services.commands, (Texts{"pause"}));

    auto* numbers = Find("Numbers")->castType<MyGUI::ListBox>();
    numbers->addItem("Nine", std::string("9"));
    layout.OnListSelect(numbers, 0);
    // A "#" name takes the item's value directly and no caption.
    EXPECT_EQ(variables.GetNumber("#count"), 9) << "a number name is its own value";

    auto* multi = Find("Multi")->castType<MyGUI::MultiListBox>();
    // A multi-column list needs a column before it can take an item.
    multi->addColumn("Name");
    multi->addItem("Second Row", std::string("42"));
    layout.OnMultiListSelect(multi, 0);
    EXPECT_EQ(variables.GetTextOrComputed("$row"), "Second Row");
    EXPECT_EQ(variables.GetTextOrComputed("$rowID"), "42");
    EXPECT_EQ(variables.GetNumber("#rowID"), 42);
    // One entry for each valid pick: the "ID" name for a text variable, the variable itself for a
    // number.
    EXPECT_EQ(log, (Texts{"r:$corpsID", "r:#count", "r:$rowID"}));
}
