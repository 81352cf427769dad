// A tree view: one row per visible node, indented by depth, with an
// expand/collapse button and an image per row, a vertical scroll bar, single
// selection and events for selection, activation, context menu, hover,
// scrolling and filling children on demand. Only as many rows exist as fill
// the client area; every change schedules one rebuild at the next frame start.
#pragma once

#include "game/gui/TreeControlItem.h"
#include "game/gui/TreeNode.h"

#include <MyGUI_ScrollBar.h>
#include <MyGUI_Widget.h>

#include <vector>

namespace MyGUI {

class TreeControl : public Widget {
    MYGUI_RTTI_DERIVED(TreeControl)

public:
    using EventHandle_TreeNode = delegates::MultiDelegate<TreeControl*, TreeNode*>;
    using EventHandle_TreeScroll = delegates::MultiDelegate<TreeControl*, size_t>;

    // Schedules a rebuild of the rows at the next frame start.
    void invalidate();
    // Selects the node (none clears), expanding it and its ancestors.
    void setSelection(TreeNode* node);
    void setRootVisible(bool value);
    void setScrollPosition(size_t pixels);
    // None when the skin lacks a part the tree needs.
    TreeNode* getRoot() const { return mRoot; }
    bool isBroken() const { return mBroken; }
    TreeNode* getSelection() const { return mSelection; }

    void setSize(const IntSize& value) override;
    void setCoord(const IntCoord& value) override;

    // A node is going away: no selection, row or event may hand it out again.
    void _forgetNode(TreeNode* node);

    // What the rows and the scroll bar show, for checks.
    const std::vector<TreeControlItem*>& getItemWidgets() const { return mItems; }
    ScrollBar* getScrollBar() const { return mScroll; }
    int getScrollRange() const { return mScrollRange; }
    size_t getTopIndex() const { return mTopIndex; }
    int getTopOffset() const { return mTopOffset; }
    size_t getVisibleCount() const { return mVisibleCount; }

    EventHandle_TreeNode eventNodeMouseSetFocus;
    EventHandle_TreeNode eventNodeMouseLostFocus;
    EventHandle_TreeNode eventNodeSelected;
    EventHandle_TreeNode eventNodeActivated;
    EventHandle_TreeNode eventNodeContextMenu;
    EventHandle_TreeNode eventNodePrepare;
    EventHandle_TreeScroll eventTreeScrolled;

protected:
    void initialiseOverride() override;
    void shutdownOverride() override;
    void onMouseWheel(int rel) override;

private:
    void onFrameStart(float time);
    void updateScroll();
    void createItemWidgets();
    void fillItems();
    void fillRow(TreeControlItem* row, TreeNode* node, size_t depth, int top);
    void onItemPressed(Widget* sender, int left, int top, MouseButton id);
    void onItemDoubleClick(Widget* sender);
    void onItemMouseSetFocus(Widget* sender, Widget* old);
    void onItemMouseLostFocus(Widget* sender, Widget* next);
    void scrollByWheel(Widget* sender, int rel);
    void onScrollChange(ScrollBar* bar, size_t position);
    void notifyScrolled(size_t position);
    void onExpandCollapseClick(Widget* button);
    size_t ScrollPosition() const;
    const char* MissingPart() const;
    void ScrollTo(size_t pixels);

    ScrollBar* mScroll = nullptr;
    std::vector<TreeControlItem*> mItems;
    UString mLineSkin;
    bool mInvalidated = false;
    bool mRootVisible = false;
    int mLineHeight = 1;
    int mScrollRange = -1;
    size_t mTopIndex = 0;
    int mTopOffset = 0;
    size_t mFocusIndex = ITEM_NONE;
    TreeNode* mSelection = nullptr;
    TreeNode* mRoot = nullptr;
    size_t mVisibleCount = 0;
    int mLevelOffset = 0;
    Widget* mClient = nullptr;
    bool mBroken = false;
};

} // namespace MyGUI
