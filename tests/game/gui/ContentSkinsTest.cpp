// The game's own skins for the list, edit, scroll, progress and check
// widgets and its tip window "ToolTip.layout": every widget made on them has
// the parts it works with, and the GUI logs no error while making them.
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_ComboBox.h>
#include <MyGUI_EditBox.h>
#include <MyGUI_ItemBox.h>
#include <MyGUI_ListBox.h>
#include <MyGUI_MultiListBox.h>
#include <MyGUI_ProgressBar.h>
#include <MyGUI_ScrollBar.h>
#include <MyGUI_ScrollView.h>

// Builds widgets on the game's skins from layout markup and uses each one far enough to need the
// parts its skin supplies, such as a text area, a track, a client area or a line height. A second
// case does the same for the tip window, which is shown first through a widget's tip event and
// then directly. Both end by searching the GUI log, because a skin problem may be logged without
// stopping the widget from being made.
TEST_F(BindingTest, ContentSkinsMakeWorkingWidgets) {
    Open(PanelXml({},
                  WidgetXml("EditBox", "EditBox", "0 0 100 24", "Edit", {}) +
                      WidgetXml("ScrollBar", "ScrollBarV", "0 30 16 100", "Bar", {}) +
                      WidgetXml("ListBox", "ListBox", "20 30 100 100", "List", {}) +
                      WidgetXml("MultiListBox", "MultiListBox", "130 30 100 100", "Multi", {}) +
                      WidgetXml("ComboBox", "ComboBox", "240 0 100 24", "Combo", {}) +
                      WidgetXml("ProgressBar", "ProgressBar", "240 30 100 16", "Progress", {}) +
                      WidgetXml("ItemBox", "ItemBox", "240 50 100 100", "Items", {}) +
                      WidgetXml("ScrollView", "ScrollView", "350 0 100 100", "View", {}) +
                      WidgetXml("Button", "CheckBox", "350 110 100 20", "Check", {}),
                  "0 0 600 400"));

    auto* edit = Find("Edit")->castType<MyGUI::EditBox>();
    // The text must be set before the measurements, as the text size is that of the current
    // caption.
    edit->setCaption("typed");
    EXPECT_NE(edit->getTextRegion().width, 0) << "the edit box has a text area";
    EXPECT_GT(edit->getTextSize().width, 0);

    auto* bar = Find("Bar")->castType<MyGUI::ScrollBar>();
    bar->setScrollRange(10);
    // A range of 10 has the positions 0 to 9, so this is the last one the bar can hold.
    bar->setScrollPosition(9);
    EXPECT_EQ(bar->getScrollPosition(), 9u);
    EXPECT_GT(bar->getLineSize(), 0) << "the bar has a track to move";

    auto* list = Find("List")->castType<MyGUI::ListBox>();
    // Twelve rows of at least 20 pixels need 240, more than the 100 pixel box. The optimal height
    // covers the rows that do not fit as well.
    for (int i = 0; i < 12; ++i) {
        list->addItem("row" + std::to_string(i));
    }
    EXPECT_GE(list->getOptimalHeight(), 12 * 20) << "rows take the line height";

    auto* multi = Find("Multi")->castType<MyGUI::MultiListBox>();
    // A multi-column list needs a column before it can take an item, so this order matters.
    multi->addColumn("Name", 50);
    multi->addItem("first");
    EXPECT_EQ(multi->getItemCount(), 1u);

    auto* combo = Find("Combo")->castType<MyGUI::ComboBox>();
    combo->addItem("one");
    combo->addItem("two");
    // The index counts from 0, so this picks the second entry, and selecting it copies its text
    // into the caption.
    combo->setIndexSelected(1);
    EXPECT_EQ(combo->getCaption(), "two");

    auto* progress = Find("Progress")->castType<MyGUI::ProgressBar>();
    progress->setProgressRange(10);
    progress->setProgressPosition(5);
    EXPECT_EQ(progress->getProgressPosition(), 5u);

    Find("Items")->castType<MyGUI::ItemBox>()->addItem();
    auto* view = Find("View")->castType<MyGUI::ScrollView>();
    // A 300 by 300 canvas overflows the 100 by 100 view in both directions, so the bars appear and
    // take their width from the visible area.
    view->setCanvasSize(300, 300);
    EXPECT_LT(view->getViewCoord().width, 100) << "the view leaves room for its bars";

    // Read only after the widgets have been used, so messages from filling and resizing them count
    // as well as those from creation.
    const std::string log = GuiLogText();
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
}

TEST_F(BindingTest, ContentTipWindowSizesToItsText) {
    SLayout& layout =
        Open(PanelXml({{"ToolTip", "ToolTip"}}, WidgetXml("Button", "Button", "0 0 20 20", "Tipped",
                                                          {{"QKVTip", "A rather long tip"}})));
    // Stops the test here when the layout made no tip, since the pointer is used on the next line.
    ASSERT_NE(layout.toolTip, nullptr);
    MyGUI::Widget* window = layout.toolTip->getMainWidget();
    EXPECT_FALSE(window->getVisible());
    MyGUI::Widget* tipped = Find("Tipped");
    // Raises the event by hand instead of waiting for the pointer to rest on the button. A button
    // has no rows, so the item index is ITEM_NONE.
    tipped->eventToolTip(tipped,
                         MyGUI::ToolTipInfo(MyGUI::ToolTipInfo::Show, MyGUI::ITEM_NONE, {}));
    EXPECT_TRUE(window->getVisible());
    // Taken while the short tip is showing, as the base for the comparison. The next call replaces
    // the text directly, without the widget's event.
    const int shortWidth = window->getWidth();
    layout.toolTip->show("A much, much longer text than the first one was", "Title");
    EXPECT_GT(window->getWidth(), shortWidth) << "the window follows its text";
    EXPECT_EQ(GuiLogText().find("Error"), std::string::npos);
}
