/*
 * Binds a tree row to the parts its skin provides, and passes mouse focus and wheel turns received
 * by the expand/collapse button on to the row's own button code.
 */
#include "game/gui/TreeControlItem.h"

#include "game/gui/TreeNode.h"

namespace MyGUI {

TreeNode* TreeControlItem::getNode() const {
    // The user data holds a node pointer, so this is a pointer to that pointer; false makes
    // missing or differently typed data give null instead of an exception.
    TreeNode* const* node = getUserData<TreeNode*>(false);
    return node ? *node : nullptr;
}

void TreeControlItem::initialiseOverride() {
    Button::initialiseOverride();
    assignWidget(mExpandCollapse, "ButtonExpandCollapse");
    if (!mExpandCollapse) {
        return; // the tree refuses such a row
    }
    mExpandCollapse->eventMouseSetFocus += newDelegate(this, &TreeControlItem::OnButtonSetFocus);
    mExpandCollapse->eventMouseLostFocus += newDelegate(this, &TreeControlItem::OnButtonLostFocus);
    mExpandCollapse->eventMouseWheel += newDelegate(this, &TreeControlItem::OnButtonWheel);
    assignWidget(mImage, "Image");
    // The row skin names the image set its image box shows.
    if (mImage && isUserString("ImageResource")) {
        mImage->setItemResource(getUserString("ImageResource"));
    }
}

void TreeControlItem::shutdownOverride() {
    // Both point at widgets of the skin, so they are cleared before the base shutdown takes the
    // skin down.
    mExpandCollapse = nullptr;
    mImage = nullptr;
    Button::shutdownOverride();
}

void TreeControlItem::OnButtonSetFocus(Widget* sender, Widget* old) {
    if (sender->getParent() == this) {
        Button::onMouseSetFocus(old);
    }
}

void TreeControlItem::OnButtonLostFocus(Widget* sender, Widget* next) {
    if (sender->getParent() == this) {
        Button::onMouseLostFocus(next);
    }
}

void TreeControlItem::OnButtonWheel(Widget* sender, int rel) {
    if (sender->getParent() == this) {
        Button::onMouseWheel(rel);
    }
}

} // namespace MyGUI
