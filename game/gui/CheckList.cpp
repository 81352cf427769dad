/*
 * Shows rows as cells of an item box and lets the user tick and reorder them. The list owns the
 * CheckData objects while the item box holds plain pointers to them, so a drop rearranges pointers
 * and the current order is read through the box, not through `rows`. Ticks live in the row data
 * because a cell is only a view that can be redrawn with another row; a click writes straight back
 * to that data.
 */
#include "game/gui/CheckList.h"

#include <algorithm>

namespace MyGUI {

namespace {

constexpr int kCellWidth = 190;
constexpr int kCellHeight = 74;

bool Continues(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

// Cuts only where a new character starts, so no UTF-8 sequence is split. With "aéb" (4 bytes) and
// a count of 2, the cut falls at byte 3 and keeps "aé".
std::string FirstCharacters(const std::string& text, size_t count) {
    size_t seen = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (!Continues(text[at]) && seen++ == count) {
            return text.substr(0, at);
        }
    }
    return text;
}

CheckCell::CheckCell(Widget* parent) : BaseCellView("CheckCell.layout", parent) {
    assignWidget(back, "image_Back");
    assignWidget(border, "image_Border");
    assignWidget(check, "image_Item");
    check->eventMouseButtonClick += newDelegate(this, &CheckCell::OnCheckClick);
}

void CheckCell::getCellDimension(ItemBox*, IntCoord& coord, bool) {
    coord.set(0, 0, kCellWidth, kCellHeight);
}

void CheckCell::update(const IBDrawItemInfo& info, CheckData* data) {
    const IntSize size = mMainWidget->getParent()->getSize();
    back->getParent()->setSize(size);
    check->setSize(size);
    // A row without a key hides its check box, so an empty cell offers nothing to click.
    const bool keyed = !data->key.empty();
    if (info.update) {
        check->setVisible(keyed);
        check->setCaption(keyed ? data->name : std::string());
        if (keyed) {
            check->setStateSelected(data->ticked != 0);
            row = data;
        }
        back->setItemResource("pic_ItemBackImage");
        back->setItemGroup("States");
        border->setItemResource("pic_ItemSelectImage");
        border->setItemGroup("States");
    }
    check->setVisible(keyed);
    if (info.drag) {
        back->setItemName("None");
        border->setItemName("None");
        return;
    }
    back->setItemName(info.active ? (info.select ? "Select" : "Active")
                                  : (info.select ? "Pressed" : "Normal"));
    border->setItemName(info.drop_refuse ? "Refuse" : info.drop_accept ? "Accept" : "Normal");
}

void CheckCell::OnCheckClick(Widget*) {
    // The button does not flip its own selected state on a click, so that is done here before the
    // tick is stored.
    check->setStateSelected(!check->getStateSelected());
    if (row && !row->key.empty()) {
        row->ticked = check->getStateSelected() ? 1 : 0;
    }
}

CheckList::CheckList(ItemBox* box) : BaseItemBox(box) {
    onStartDrag = [this](const DDItemInfo& info, bool& result) { StartDrag(info, result); };
    onRequestDrop = [this](const DDItemInfo& info, bool& result) { RequestDrop(info, result); };
    onDropResult = [this](const DDItemInfo& info, bool result) { DropResult(info, result); };
}

void CheckList::AddRow(std::unique_ptr<CheckData> row) {
    // Stored before it is shown: the pointer given to the box stays valid as the vector grows,
    // since each row has its own allocation.
    rows.push_back(std::move(row));
    addItem(rows.back().get());
}

void CheckList::StartDrag(const DDItemInfo& info, bool& result) const {
    // The range test comes first so that Row is not asked for an index past the end.
    result = info.sender_index < getItemCount() && !Row(info.sender_index).key.empty();
}

// Only a move within this list onto another row; a cell from another check
// list is refused, since the rows belong to their own list.
void CheckList::RequestDrop(const DDItemInfo& info, bool& result) const {
    result = info.receiver == getItemBox() && info.sender == getItemBox() &&
             info.receiver_index < getItemCount() && info.receiver_index != info.sender_index;
}

// The dragged row lands at the target; the rows between shift one place
// towards where it came from, their ticks with them.
void CheckList::DropResult(const DDItemInfo& info, bool result) {
    const size_t from = info.sender_index;
    const size_t to = info.receiver_index;
    if (!result || info.sender != getItemBox() || info.receiver != getItemBox() ||
        from >= getItemCount() || to >= getItemCount() || from == to) {
        return;
    }
    std::vector<CheckData*> order;
    for (size_t i = 0; i < getItemCount(); ++i) {
        order.push_back(getItemDataAt(i));
    }
    // With A B C D, moving 3 to 1 gives A D B C, and moving 0 to 2 gives B C A D.
    if (to < from) {
        std::rotate(order.begin() + to, order.begin() + from, order.begin() + from + 1);
    } else {
        std::rotate(order.begin() + from, order.begin() + from + 1, order.begin() + to + 1);
    }
    for (size_t i = std::min(from, to); i <= std::max(from, to); ++i) {
        setItemDataAt(i, order[i]);
    }
}

CheckListWindow::CheckListWindow(const std::string& layout, Widget* parent) {
    initialise(layout, parent);
    ItemBox* box = nullptr;
    assignWidget(box, "CheckList");
    list = std::make_unique<CheckList>(box);
}

CheckListWindow::~CheckListWindow() {
    // The list goes before the layout's widgets, since it works on an item box that shutdown
    // destroys.
    list.reset();
    shutdown();
}

} // namespace MyGUI
