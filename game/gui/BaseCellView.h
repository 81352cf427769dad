// One visible cell of an item box: a layout loaded into the cell widget that
// the box made, drawn with the row it shows. `Data` is the row type the box
// keeps as item data (a pointer).
#pragma once

#include "game/gui/BaseLayout.h"

#include <MyGUI_ItemBox.h>

#include <string>

namespace wraps {

template <typename Data> class BaseCellView : public BaseLayout {
public:
    using Type = Data;

    // Draws the row into the cell.
    virtual void update(const MyGUI::IBDrawItemInfo& info, Data data) = 0;

protected:
    BaseCellView(const std::string& layout, MyGUI::Widget* parent) { initialise(layout, parent); }
};

} // namespace wraps
