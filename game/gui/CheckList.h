// The check list: rows of a list token shown as a grid of cells, each a
// check box carrying the row's name. The player ticks rows and reorders them
// by dragging a cell onto another place; the rows are read back in their new
// order with their ticks. A row without a key is an empty, inert cell.
#pragma once

#include "game/gui/BaseCellView.h"
#include "game/gui/BaseItemBox.h"

#include <MyGUI_Button.h>
#include <MyGUI_ImageBox.h>

#include <memory>
#include <string>
#include <vector>

namespace MyGUI {

// One row of a check list.
struct CheckData {
    int ticked = 0;
    // The display text cut to its first 100 characters, as the cell shows it.
    std::string name;
    std::string text;
    std::string key;
};

// The view of one row: "CheckCell.layout" with a background, a border and the
// check box.
class CheckCell : public wraps::BaseCellView<CheckData*> {
public:
    explicit CheckCell(Widget* parent);

    static void getCellDimension(ItemBox* sender, IntCoord& coord, bool drag);
    void update(const IBDrawItemInfo& info, CheckData* data) override;

    Button* CheckBox() const { return check; }

private:
    void OnCheckClick(Widget* sender);

    ImageBox* back = nullptr;
    ImageBox* border = nullptr;
    Button* check = nullptr;
    // The last row drawn that has a key; none at first.
    CheckData* row = nullptr;
};

// The item box holding the rows; owns them and moves them on a drop.
class CheckList : public wraps::BaseItemBox<CheckCell> {
public:
    explicit CheckList(ItemBox* box);

    void AddRow(std::unique_ptr<CheckData> row);
    CheckData& Row(size_t index) const { return *getItemDataAt(index); }

private:
    void StartDrag(const DDItemInfo& info, bool& result) const;
    void RequestDrop(const DDItemInfo& info, bool& result) const;
    void DropResult(const DDItemInfo& info, bool result);

    std::vector<std::unique_ptr<CheckData>> rows;
};

// A layout loaded into a parent widget whose item box "CheckList" becomes the
// window's check list.
class CheckListWindow : public wraps::BaseLayout {
public:
    CheckListWindow(const std::string& layout, Widget* parent);
    ~CheckListWindow() override;

    CheckList& List() const { return *list; }

private:
    std::unique_ptr<CheckList> list;
};

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t count);

} // namespace MyGUI
