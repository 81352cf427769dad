// An item box made from a layout, whose rows are item-data values of the
// cell type's `Type` and whose visible cells are cell views made on demand:
// one per cell widget the box creates, sized by the cell type
// (`Cell::getCellDimension`) and drawn with their row. The box's drag,
// notification and tool-tip events are handed on to the owner's handlers.
#pragma once

#include "game/gui/BaseLayout.h"

#include <MyGUI_ItemBox.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wraps {

template <typename Cell> class BaseItemBox : public BaseLayout {
public:
    using Data = typename Cell::Type;

    BaseItemBox(const std::string& layout, MyGUI::Widget* parent) {
        initialise(layout, parent);
        Attach(mMainWidget->castType<MyGUI::ItemBox>());
    }
    // On an item box of a layout its owner loaded, who destroys the box at
    // once after this object.
    explicit BaseItemBox(MyGUI::ItemBox* box) {
        mMainWidget = box;
        Attach(box);
    }
    ~BaseItemBox() override {
        // The cells' widgets go with the box, after the cells. A cell's
        // widgets going may make the box redraw (a lost mouse focus), and no
        // cell is left to draw then.
        mItemBox->requestDrawItem.clear();
        mCells.clear();
        shutdown();
    }

    void addItem(Data data) { mItemBox->addItem(data); }
    void setItemDataAt(size_t index, Data data) { mItemBox->setItemDataAt(index, data); }
    void removeAllItems() { mItemBox->removeAllItems(); }
    size_t getItemCount() const { return mItemBox->getItemCount(); }
    Data getItemDataAt(size_t index) const { return *mItemBox->getItemDataAt<Data>(index); }
    MyGUI::ItemBox* getItemBox() const { return mItemBox; }
    size_t getCellCount() const { return mCells.size(); }

    // What the owner answers; each may be empty.
    std::function<void(const MyGUI::DDItemInfo&, bool&)> onStartDrag;
    std::function<void(const MyGUI::DDItemInfo&, bool&)> onRequestDrop;
    std::function<void(const MyGUI::DDItemInfo&, bool)> onDropResult;
    std::function<void(const MyGUI::IBNotifyItemData&)> onNotifyItem;
    // The tip of the row under the pointer (none past the rows).
    std::function<void(const MyGUI::ToolTipInfo&, const Data*)> onToolTip;

private:
    void Attach(MyGUI::ItemBox* box) {
        mItemBox = box;
        mItemBox->requestCreateWidgetItem = MyGUI::newDelegate(this, &BaseItemBox::CreateCell);
        mItemBox->requestCoordItem = MyGUI::newDelegate(this, &BaseItemBox::SizeCell);
        mItemBox->requestDrawItem = MyGUI::newDelegate(this, &BaseItemBox::DrawCell);
        mItemBox->eventStartDrag += MyGUI::newDelegate(this, &BaseItemBox::StartDrag);
        mItemBox->eventRequestDrop += MyGUI::newDelegate(this, &BaseItemBox::RequestDrop);
        mItemBox->eventDropResult += MyGUI::newDelegate(this, &BaseItemBox::DropResult);
        mItemBox->eventNotifyItem += MyGUI::newDelegate(this, &BaseItemBox::NotifyItem);
        mItemBox->eventToolTip += MyGUI::newDelegate(this, &BaseItemBox::ToolTip);
        // The box measured its cells before it could ask; a change of its
        // alignment (set back at once) makes it measure them again.
        const bool vertical = mItemBox->getVerticalAlignment();
        mItemBox->setVerticalAlignment(!vertical);
        mItemBox->setVerticalAlignment(vertical);
    }
    void CreateCell(MyGUI::ItemBox*, MyGUI::Widget* item) {
        mCells.push_back(std::make_unique<Cell>(item));
        item->setUserData(mCells.back().get());
    }
    void SizeCell(MyGUI::ItemBox*, MyGUI::IntCoord& coord, bool drag) {
        Cell::getCellDimension(mItemBox, coord, drag);
    }
    void DrawCell(MyGUI::ItemBox*, MyGUI::Widget* item, const MyGUI::IBDrawItemInfo& info) {
        Cell* cell = *item->getUserData<Cell*>();
        cell->update(info, getItemDataAt(info.index));
    }
    void StartDrag(MyGUI::DDContainer*, const MyGUI::DDItemInfo& info, bool& result) {
        if (onStartDrag) {
            onStartDrag(info, result);
        }
    }
    void RequestDrop(MyGUI::DDContainer*, const MyGUI::DDItemInfo& info, bool& result) {
        if (onRequestDrop) {
            onRequestDrop(info, result);
        }
    }
    void DropResult(MyGUI::DDContainer*, const MyGUI::DDItemInfo& info, bool result) {
        if (onDropResult) {
            onDropResult(info, result);
        }
    }
    void NotifyItem(MyGUI::ItemBox*, const MyGUI::IBNotifyItemData& info) {
        if (onNotifyItem) {
            onNotifyItem(info);
        }
    }
    void ToolTip(MyGUI::Widget*, const MyGUI::ToolTipInfo& info) {
        if (onToolTip) {
            const Data* data =
                info.index < getItemCount() ? mItemBox->getItemDataAt<Data>(info.index) : nullptr;
            onToolTip(info, data);
        }
    }

    MyGUI::ItemBox* mItemBox = nullptr;
    std::vector<std::unique_ptr<Cell>> mCells;
};

} // namespace wraps
