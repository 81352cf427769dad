/*
 * Loads a layout's widgets under a name prefix, finds them again by that prefix and unloads them.
 * initialise has to come before any lookup, and shutdown may run more than once, because it
 * empties the root list.
 */
#include "game/gui/BaseLayout.h"

#include <MyGUI_Diagnostic.h>
#include <MyGUI_LayoutManager.h>

#include <algorithm>

namespace wraps {

namespace {

// Counts up at each initialise and never down, so a prefix is not reused after its layout closes.
int openings = 0;

} // namespace

BaseLayout::~BaseLayout() {
    shutdown();
}

void BaseLayout::initialise(const std::string& layout, MyGUI::Widget* parent) {
    mLayoutName = layout;
    mPrefix = "BaseLayout" + std::to_string(++openings) + "_";
    mListWindowRoot = MyGUI::LayoutManager::getInstance().loadLayout(layout, mPrefix, parent);
    MYGUI_ASSERT(!mListWindowRoot.empty(), "Layout '" << layout << "' gave no widget");
    mMainWidget = mListWindowRoot.front();
}

void BaseLayout::shutdown() {
    // The layout manager may already be gone when a layout is destroyed late.
    if (!mListWindowRoot.empty() && MyGUI::LayoutManager::getInstancePtr()) {
        MyGUI::LayoutManager::getInstance().unloadLayout(mListWindowRoot);
    }
    mListWindowRoot.clear();
    mMainWidget = nullptr;
}

bool BaseLayout::isRoot(const MyGUI::Widget* widget) const {
    return std::find(mListWindowRoot.begin(), mListWindowRoot.end(), widget) !=
           mListWindowRoot.end();
}

MyGUI::Widget* BaseLayout::FindOwnWidget(const std::string& name) const {
    for (MyGUI::Widget* root : mListWindowRoot) {
        // With the prefix "BaseLayout3_", the name "List" is looked up as "BaseLayout3_List".
        if (root->getName() == mPrefix + name) {
            return root;
        }
        if (MyGUI::Widget* found = root->findWidget(mPrefix + name)) {
            return found;
        }
    }
    MYGUI_EXCEPT("Widget '" << name << "' not found in layout '" << mLayoutName << "'");
}

} // namespace wraps
