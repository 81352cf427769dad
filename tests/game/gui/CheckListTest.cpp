// The check list in a layout window: rows from a list token, ticks for the
// active mods, reordering by drag and drop, ticking by click, and the rows
// read back in their order.
#include "tests/game/gui/CheckListFixture.h"

// Drives a check list inside an open layout window through its widget events and compares what
// comes back. A case sets up variables or mods, opens the layout, then clicks, drags or raises
// item box events. Names gives the row order, Read gives the row keys with their ticks, and Cell
// gives the widgets that draw the rows. Keys are fixed when the list is filled and move with their
// rows, so they tell a moved row from a renumbered one. The last two cases open layouts of their
// own to cover a list that cannot be built and one that names itself.
TEST_F(CheckListTest, ModRowsStartTickedForActiveModsAndAnswerTheirTokenOnly) {
    InstalledMods = {"C:\\Game\\Mods\\Alpha", "C:\\Game\\Mods\\Beta"};
    // With FirstModSource at 1, the source at index 0 is the base game and only Beta counts as an
    // active mod, hence the expected ticks 0 and 1.
    ContentSources = {"C:\\Game\\Base", "C:\\Game\\Mods\\Beta"};
    FirstModSource = 1;
    OpenList({}, "ModCheckList.layout");
    EXPECT_EQ(Read("&LISTALLMODS"),
              (std::pair<Texts, Ticks>{{"C:\\Game\\Mods\\Alpha", "C:\\Game\\Mods\\Beta"}, {0, 1}}));
    // Both outputs start with marker values, so the checks below prove that a token the list does
    // not own leaves them untouched.
    Texts keys{"kept"};
    Ticks ticks{7};
    EXPECT_FALSE(Manager().layouts.front()->GetListItems("&listallmaps", keys, ticks));
    EXPECT_EQ(keys, Texts{"kept"});
    EXPECT_EQ(ticks, Ticks{7});
    EXPECT_TRUE(Cell(1).CheckBox()->getStateSelected());
    const std::string log = GuiLogText();
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
}

TEST_F(CheckListTest, RowsOfOtherTokensStartUntickedAndKeylessRowsAreInert) {
    std::string accented;
    // Each letter takes two bytes, so 150 letters are 300 bytes. The expected caption is 200
    // bytes, which is 100 whole letters, while a cut counted in bytes would give 50.
    for (int i = 0; i < 150; ++i) {
        accented += "\xC3\xA9"; // e acute
    }
    // Set before the list opens, because the selected row is looked up while it is filled. Keys
    // count from 0, so "2" is the third row.
    variables.SetText("$pickID", "2");
    OpenList({accented, "Bee", "Sea"});
    // Only the text is filled in and the key stays empty. The list takes ownership of the row.
    auto blank = std::make_unique<MyGUI::CheckData>();
    blank->text = "Blank";
    List().AddRow(std::move(blank));
    EXPECT_EQ(Read(), (std::pair<Texts, Ticks>{{"0", "1", "2", ""}, {0, 0, 0, 0}}));
    EXPECT_EQ(Cell(0).CheckBox()->getCaption().asUTF8(), accented.substr(0, 200))
        << "a name is its first 100 characters";
    EXPECT_EQ(List().Row(0).text, accented);
    EXPECT_TRUE(Cell(0).CheckBox()->getVisible());
    EXPECT_FALSE(Cell(3).CheckBox()->getVisible());
    EXPECT_EQ(Cell(3).CheckBox()->getCaption(), "");
    EXPECT_EQ(Box()->getIndexSelected(), 2u) << "the row the selection variable names";
    EXPECT_FALSE(Drag(3, 0)) << "a keyless row does not move";
    Click(Cell(3).CheckBox());
    EXPECT_EQ(Read().second, (Ticks{0, 0, 0, 0})) << "nor is it ticked";
    EXPECT_EQ(Names(), (Texts{accented, "Bee", "Sea", "Blank"}));
}

TEST_F(CheckListTest, NoRowSelectedWithoutAMatchingValue) {
    // Four rows have the keys "0" to "3", so "9" matches none of them.
    variables.SetText("$pickID", "9");
    OpenList(kFour);
    EXPECT_EQ(Box()->getIndexSelected(), MyGUI::ITEM_NONE);
}

TEST_F(CheckListTest, DragsMoveOneRowAndShiftTheOthers) {
    struct Case {
        size_t from;
        size_t to;
        Texts order;
    };
    // The target is the index the row has after the move. For 3 to 1, "4" lands at index 1 and "2"
    // and "3" each shift one place down; for 0 to 2, "2" and "3" shift up.
    const Case cases[] = {
        {3, 1, {"1", "4", "2", "3"}},
        {0, 2, {"2", "3", "1", "4"}},
        {1, 1, {"1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        OpenList(kFour);
        // Dropping a row on itself is refused, so acceptance is the same as the two indices being
        // different.
        EXPECT_EQ(Drag(c.from, c.to), c.from != c.to);
        EXPECT_EQ(Names(), c.order);
        // Names reads the order only; comparing captions with row names also catches cells that
        // still draw the row they held before the move.
        for (size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(Cell(i).CheckBox()->getCaption(), List().Row(i).name) << "cell redrawn";
        }
        // Closed so that the next case fills a fresh list instead of opening on top of this one.
        App.layoutRegistry->CloseTopLayout();
    }
}

TEST_F(CheckListTest, TicksFollowClicksAndTravelWithTheirRow) {
    OpenList(kFour);
    Click(Cell(3).CheckBox());
    EXPECT_EQ(Read().second, (Ticks{0, 0, 0, 1}));
    EXPECT_TRUE(Drag(3, 1));
    EXPECT_EQ(Names(), (Texts{"1", "4", "2", "3"}));
    // The row "4" keeps its key "3" and its tick at index 1, so neither belongs to the position.
    EXPECT_EQ(Read(), (std::pair<Texts, Ticks>{{"0", "3", "1", "2"}, {0, 1, 0, 0}}));
    EXPECT_TRUE(Cell(1).CheckBox()->getStateSelected());
    Click(Cell(1).CheckBox());
    EXPECT_EQ(Read().second, (Ticks{0, 0, 0, 0})) << "the moved row unticks in its new place";
}

TEST_F(CheckListTest, DropsFromAnotherItemBoxAreRefused) {
    OpenList(kFour);
    // The foreign box gets an item, so sender index 0 is valid there and the refusal must come
    // from comparing the boxes, not from the index.
    MyGUI::ItemBox* other = Manager().layouts.front()->FirstRoot()->createWidget<MyGUI::ItemBox>(
        "ItemBox", MyGUI::IntCoord(0, 0, 50, 50), MyGUI::Align::Default);
    other->addItem();
    EXPECT_FALSE(Drag(0, 2, other));
    // Reports the foreign drop as accepted without asking first. The result handler has to check
    // the sender itself, or row 0 of this list would move.
    MyGUI::DDItemInfo info(other, 0, Box(), 2);
    Box()->eventDropResult(Box(), info, true);
    EXPECT_EQ(Names(), kFour);
}

TEST_F(CheckListTest, NotifiedRowFillsTheListVariables) {
    OpenList(kFour);
    // Index 2 is the third row: its name "3" goes to "$pick" and its key "2" to "$pickID".
    Box()->eventNotifyItem(Box(), MyGUI::IBNotifyItemData(2, MyGUI::IBNotifyItemData::MousePressed,
                                                          0, 0, MyGUI::MouseButton::Left));
    EXPECT_EQ(Text("$pick"), "3");
    EXPECT_EQ(Text("$pickID"), "2");
    // Index 9 lies beyond the four rows, so the handler must test the range before it reads a row.
    Box()->eventNotifyItem(Box(), MyGUI::IBNotifyItemData(9, MyGUI::IBNotifyItemData::MousePressed,
                                                          0, 0, MyGUI::MouseButton::Left));
    EXPECT_EQ(Text("$pick"), "3") << "past the rows nothing changes";
}

TEST_F(CheckListTest, ListLayoutWithoutItsItemBoxLeavesThePlainWidget) {
    // The list layout holds a plain widget and no item box, so there is nothing to build the rows
    // on.
    WriteGameFile("Base/Layout/Broken.layout",
                  "<MyGUI type=\"Layout\" version=\"3.2.0\">" +
                      WidgetXml("Widget", "VuxClient", "0 0 40 40", "Other", {}) + "</MyGUI>");
    SLayout& layout = Open(PanelXml({}, WidgetXml("Widget", "VuxClient", "0 0 40 40", "Holder",
                                                  {{"CheckList", "Broken.layout"}})));
    for (const auto& wrapper : layout.wrappers) {
        EXPECT_EQ(dynamic_cast<CMGCheckList*>(wrapper.get()), nullptr);
    }
    EXPECT_NE(LogText().find("no check list from 'Broken.layout'"), std::string::npos);
    Texts keys;
    Ticks ticks;
    // With no list wrapper made, nothing in the window answers the token.
    EXPECT_FALSE(layout.GetListItems("&checkrows", keys, ticks));
}

TEST_F(CheckListTest, TheListsOwnWidgetsAreNotBoundAgain) {
    // The item box names its own layout: were it bound as a window widget,
    // each binding would load the list once more.
    WriteGameFile("Base/Layout/Self.layout",
                  "<MyGUI type=\"Layout\" version=\"3.2.0\">" +
                      WidgetXml("ItemBox", "ItemBox", "0 0 400 300", "CheckList",
                                {{"QKVList", "checkrows"}, {"CheckList", "Self.layout"}}) +
                      "</MyGUI>");
    OpenList(kFour, "Self.layout");
    const SLayout& layout = *Manager().layouts.front();
    // A single wrapper, sitting on the item box, shows that the layout was loaded once. The keys
    // read below confirm that the rows were filled once too.
    ASSERT_EQ(layout.wrappers.size(), 1u) << "the list alone";
    EXPECT_EQ(layout.wrappers[0]->Widget(), Box());
    EXPECT_EQ(Read().first, (Texts{"0", "1", "2", "3"}));
}
