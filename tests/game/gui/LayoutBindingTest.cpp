// Binding a layout window: the layout-wide keys, grid cells and compass
// squaring, the wrapper each widget kind gets, and windows that their own
// start-up commands close.
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_Button.h>

namespace {

// One row of the table: the text of the key, whether the terrain service is on, and the layout
// type the window must end up with.
struct TypeCase {
    const char* type;
    bool terrain;
    int32_t expected;
};

} // namespace

TEST_F(BindingTest, LayoutTypeIsTakenLiterallyOnlyForTwoAndThree) {
    // "2" and "3" are kept as they stand, and other text, even an empty one, falls back to 1, or
    // to 3 while there is terrain. The row with "1" and terrain shows that "1" is not taken
    // literally: it gives 3.
    const TypeCase cases[] = {
        {"2", false, 2}, {"3", false, 3}, {"1", false, 1}, {"1", true, 3},
        {"", false, 1},  {"", true, 3},   {"x", false, 1},
    };
    for (const TypeCase& c : cases) {
        services.terrain = c.terrain;
        SLayout& layout = Open(PanelXml({{"LayoutType", c.type}}));
        EXPECT_EQ(layout.layoutType, c.expected) << "'" << c.type << "' terrain " << c.terrain;
        // The check on `layout` has to come first, as this takes its window away again and lets
        // the next case start without it.
        App.layoutRegistry->CloseTopLayout();
    }
}

TEST_F(BindingTest, OnlyQkvMeOfOnePinsTheCommandableUnit) {
    // The two possible sources hold different units, 12 and 7, so that the number found in a
    // window tells where it came from.
    services.commandable = 12;
    variables.SetNumberByIndex(104, 7);
    SLayout& pinned = Open(PanelXml({{"QKVMe", "1"}, {"QKVNoCourMess", "1"}}));
    EXPECT_EQ(pinned.unitId, 12);
    EXPECT_EQ(pinned.flags, LayoutFlagUnitPinned | LayoutFlagNoCourierMessages);
    // The name given here is not the unit variable's. A change of any name makes a loose window
    // read its unit again, so it serves to show that the pinned one does not.
    pinned.OnVarChanged("#x", {});
    EXPECT_EQ(pinned.unitId, 12) << "a pinned unit does not follow the screen's unit";

    SLayout& loose = Open(PanelXml({{"QKVMe", "yes"}}), "Loose");
    EXPECT_EQ(loose.unitId, 7) << "the unit comes from the screen's unit variable";
    // The variable goes from 7 to 9 while the window is open; the window takes the new unit over
    // with the next change it is told of.
    variables.SetNumberByIndex(104, 9);
    loose.OnVarChanged("#x", {});
    EXPECT_EQ(loose.unitId, 9);
}

TEST_F(BindingTest, GridCellsAreSquaresSpreadOverTheGridWidget) {
    const std::string cell =
        WidgetXml("Widget", "VuxPanel", "0 0 5 5", "Cell", {{"QKVGrid", "2 1"}});
    // The grid is 100 by 60 with 3 columns and 2 rows. Cells of 29 leave 100 - 3 * 29 = 13 pixels
    // for the two column gaps, 6 each after rounding down, and 60 - 2 * 29 = 2 for the single row
    // gap.
    SLayout& layout = Open(PanelXml(
        {}, WidgetXml("Widget", "VuxPanel", "0 0 100 60", "Grid", {{"QKVGridSize", "3 2"}}, cell),
        "0 0 300 200"));
    EXPECT_EQ(layout.gridCell, 29);
    EXPECT_EQ(layout.gridColumnGap, 6);
    EXPECT_EQ(layout.gridRowGap, 2);
    // Columns and rows count from 0, so cell "2 1" starts at 2 * (29 + 6) = 70 and 1 * (29 + 2) =
    // 31. The "0 0 5 5" from its own file is overwritten.
    EXPECT_EQ(Find("Cell")->getCoord(), MyGUI::IntCoord(70, 31, 29, 29));
}

TEST_F(BindingTest, BadGridsAreSkippedAndLogged) {
    // Refused are a single column or row, which has no gap to share out the rest, text that is no
    // number, a missing second number, and counts that leave less than two pixels for a cell: 100
    // / 60 across or 60 / 40 down.
    for (const char* size : {"1 2", "3 1", "a b", "3", "60 2", "3 40"}) {
        const std::string cell =
            WidgetXml("Widget", "VuxPanel", "4 5 6 7", "Cell", {{"QKVGrid", "1 1"}});
        SLayout& layout = Open(PanelXml({}, WidgetXml("Widget", "VuxPanel", "0 0 100 60", "Grid",
                                                      {{"QKVGridSize", size}}, cell)));
        EXPECT_EQ(layout.gridCell, 0) << size;
        // The cell is still placed although its grid was refused, so it loses the "4 5 6 7" it was
        // loaded with.
        EXPECT_EQ(Find("Cell")->getCoord(), MyGUI::IntCoord(0, 0, 0, 0))
            << size << ": grid values start at 0";
        EXPECT_NE(LogText().find("grid size '" + std::string(size) + "'"), std::string::npos);
        App.layoutRegistry->CloseTopLayout();
    }
}

TEST_F(BindingTest, CompassIsSquaredAndCentredInItsParent) {
    Open(PanelXml(
        {}, WidgetXml("Widget", "VuxPanel", "3 3 80 40", "Compass", {{"QKVSpecial", "Compass"}})));
    // The shorter side, 40, becomes both sides. The corner at 80, 30 then leaves the same margin
    // left and right, and above and below, in a parent of 200 by 100; the "3 3" of the file plays
    // no part.
    EXPECT_EQ(Find("Compass")->getCoord(), MyGUI::IntCoord(80, 30, 40, 40));
}

TEST_F(BindingTest, WidgetsOfKnownKindsGetWrappersInBindingOrder) {
    // A button and a text box get a wrapper whatever their keys. A plain panel needs a key that
    // asks for one: "CheckList" does, a draw condition alone does not.
    const std::string children =
        WidgetXml("Button", "Button", "0 0 10 10", "Button", {{"CheckList", "Ignored"}}) +
        WidgetXml("Widget", "VuxPanel", "0 10 10 10", "Plain", {{"QKVDrawCond", "#x == 1"}}) +
        WidgetXml("Widget", "VuxPanel", "0 20 10 10", "Listed", {{"CheckList", "Items"}}) +
        WidgetXml("TextBox", "TextBox", "0 30 10 10", "Text", {});
    SLayout& layout =
        Open(WidgetXml("Window", "Window", "0 0 200 100", "Win", {}, children, "Back"));
    std::vector<std::string> names;
    for (const auto& wrapper : layout.wrappers) {
        names.push_back(wrapper->Widget()->getName());
    }
    // The window comes before its children, which follow in the order of the file.
    EXPECT_EQ(names, (std::vector<std::string>{"Win", "Button", "Listed", "Text"}));
    EXPECT_TRUE(Find("Plain")->getVisible()) << "a widget without a wrapper keeps no condition";
}

TEST_F(BindingTest, SharedKeysAreReadByTheWrapper) {
    // Set before the opening, because both conditions below are already evaluated while the window
    // is bound.
    variables.SetNumber("#x", 0);
    SLayout& layout = Open(PanelXml({}, WidgetXml("Button", "Button", "0 0 10 10", "B",
                                                  {{"QKVDepends1", "#a"},
                                                   {"QKVDepends3", "#c"},
                                                   {"QKVBarVal", "me"},
                                                   {"QKVSpecial", "Cancel"},
                                                   {"QKVExecCond", "#x == 1"},
                                                   {"QKVDrawCond", "#x == 1"}})));
    // Stops the test here if there is no wrapper, since front() of an empty vector is undefined.
    ASSERT_EQ(layout.wrappers.size(), 1u);
    const CMGObj& wrapper = *layout.wrappers.front();
    // The keys count from 1 and the indices from 0. The missing "QKVDepends2" leaves an empty name
    // at index 1 and does not move the third one up.
    EXPECT_EQ(wrapper.DependencyName(0), "#a");
    EXPECT_EQ(wrapper.DependencyName(1), "");
    EXPECT_EQ(wrapper.DependencyName(2), "#c");
    EXPECT_EQ(wrapper.Ownership(), OwnershipNone) << "the filter's name is case-sensitive";
    EXPECT_EQ(wrapper.Special(), SpecialCancel);
    EXPECT_TRUE(wrapper.PerFrame()) << "a draw condition updates every frame";
    EXPECT_FALSE(Find("B")->getEnabled());
    EXPECT_FALSE(Find("B")->getVisible());
}

TEST_F(BindingTest, ALoadInAStartUpCommandClosesTheNewWindowSafely) {
    SLayout& below = Open(PanelXml({}), "Below");
    // The returned reference is not kept, because the window is already destroyed by then. Two
    // commands could still follow the load, the window's second one and the button's, and neither
    // may run.
    Open(PanelXml({{"COMMAND", "loadscen:Ligny"}, {"COMMAND1", "pause"}},
                  WidgetXml("Button", "Button", "0 0 10 10", "Later", {{"COMMAND", "pause"}})),
         "Loading");
    ASSERT_EQ(Manager().layouts.size(), 1u);
    EXPECT_EQ(Manager().layouts.front().get(), &below);
    EXPECT_TRUE(Manager().closedLayouts.empty()) << "destroyed once the opening returned";
    EXPECT_TRUE(services.commands.empty()) << "nothing after the load ran";
    // The load itself is the one record: it waits in the queue and is not among the commands the
    // services ran.
    ASSERT_EQ(App.commandQueue.Records().size(), 1u);
}
