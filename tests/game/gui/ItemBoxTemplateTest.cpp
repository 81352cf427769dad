// The item-box templates: rows kept as item-data pointers, and the box's
// drag and tip events handed to the owner with the row under the pointer.
#include "game/gui/BaseCellView.h"
#include "game/gui/BaseItemBox.h"
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_Gui.h>

namespace {

// Exercises the item box templates with a small row type and a cell that draws it. The box stores
// pointers to rows owned by the test, and a cell receives such a pointer in update when it has to
// draw. One case raises the drag and tip events by hand and records what the owner's callbacks
// hear; the other adds more rows than fit and checks which of them get cells.
struct Row {
    std::string name;
};

struct RowCell : wraps::BaseCellView<Row*> {
    explicit RowCell(MyGUI::Widget* parent) : BaseCellView("RowCell.layout", parent) {
        // The name must match the text box in RowCell.layout, which SetUp writes.
        assignWidget(text, "text");
    }
    static void getCellDimension(MyGUI::ItemBox*, MyGUI::IntCoord& coord, bool) {
        // A fixed size of 40 by 40, on which the cell count in the last test depends.
        coord.set(0, 0, 40, 40);
    }
    void update(const MyGUI::IBDrawItemInfo&, Row* row) override { text->setCaption(row->name); }
    MyGUI::TextBox* text = nullptr;
};

class ItemBoxTemplateTest : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        // The box loads this layout and its cells load the one below, so both files are written
        // before a test creates a box.
        WriteGameFile("Base/Layout/Rows.layout",
                      "<MyGUI type=\"Layout\" version=\"3.2.0\">" +
                          WidgetXml("ItemBox", "ItemBox", "0 0 100 100", "Box", {}, {}, "Back") +
                          "</MyGUI>");
        WriteGameFile("Base/Layout/RowCell.layout",
                      "<MyGUI type=\"Layout\" version=\"3.2.0\">" +
                          WidgetXml("Widget", "VuxPanel", "0 0 40 40", "Back", {},
                                    WidgetXml("TextBox", "TextBox", "0 0 40 40", "text", {})) +
                          "</MyGUI>");
        StartGui();
    }
};

} // namespace

TEST_F(ItemBoxTemplateTest, DragsAndTipsReachTheOwner) {
    // Declared before the box, which keeps only the pointer, so the row is destroyed after it.
    Row row{"Only"};
    wraps::BaseItemBox<RowCell> box("Rows.layout", nullptr);
    box.addItem(&row);
    EXPECT_EQ(box.getItemDataAt(0), &row);
    std::vector<std::string> heard;
    box.onStartDrag = [&](const MyGUI::DDItemInfo& info, bool& result) {
        heard.push_back("start " + std::to_string(info.sender_index));
        result = true;
    };
    box.onDropResult = [&](const MyGUI::DDItemInfo&, bool result) {
        heard.push_back(result ? "dropped" : "refused");
    };
    // The argument points to the stored row pointer and is null when the index names no row, so it
    // has to be tested before it is read.
    box.onToolTip = [&](const MyGUI::ToolTipInfo&, Row* const* data) {
        heard.push_back(data ? (*data)->name : "none");
    };
    MyGUI::ItemBox* items = box.getItemBox();
    // Describes a drag of row 0 that has no receiver yet.
    MyGUI::DDItemInfo info(items, 0, nullptr, MyGUI::ITEM_NONE);
    bool result = false;
    items->eventStartDrag(items, info, result);
    items->eventDropResult(items, info, false);
    items->eventToolTip(items, MyGUI::ToolTipInfo(MyGUI::ToolTipInfo::Show, 0, {}));
    // The box has one row, so index 5 is out of range and the callback must get null, recorded as
    // "none".
    items->eventToolTip(items, MyGUI::ToolTipInfo(MyGUI::ToolTipInfo::Show, 5, {}));
    EXPECT_TRUE(result);
    EXPECT_EQ(heard, (std::vector<std::string>{"start 0", "refused", "Only", "none"}));
}

TEST_F(ItemBoxTemplateTest, CellsAreMadeOnlyForVisibleRows) {
    // Sized in full before the addresses are taken; growing the vector later could move the rows
    // and leave the box with dangling pointers.
    std::vector<Row> rows(40);
    wraps::BaseItemBox<RowCell> box("Rows.layout", nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].name = "row" + std::to_string(i);
        box.addItem(&rows[i]);
    }
    // A client of 82x96 and cells of 40x40: two to a line, the three lines in
    // sight and one more.
    EXPECT_EQ(box.getCellCount(), 8u);
    MyGUI::ItemBox* items = box.getItemBox();
    // Two cells to a line and three lines in sight make six rows. The third line is only partly
    // visible, as 96 pixels hold 2.4 cells.
    for (size_t i = 0; i < 6; ++i) {
        MyGUI::Widget* cell = items->getWidgetByIndex(i);
        ASSERT_NE(cell, nullptr) << i;
        // The widget's user data holds a pointer to its cell, and getUserData returns a pointer to
        // that, hence the double dereference.
        EXPECT_EQ((*cell->getUserData<RowCell*>())->text->getCaption(), rows[i].name);
    }
    // Row 10 is on the sixth line, beyond the four lines that have cells.
    EXPECT_EQ(items->getWidgetByIndex(10), nullptr) << "a row out of sight has no cell";
}
