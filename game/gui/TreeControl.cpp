/*
 * Shows a tree through a pool of row widgets that covers the client area, not one widget per node.
 * Changes call invalidate(), which books a single pass for the next frame start; that pass counts
 * the visible nodes, sets the bar, adds rows and fills them, each step using the results of the
 * one before. The scroll place is kept as the number of the top node plus a pixel offset, shared
 * by bar, wheel and filling. Presses on rows change the selection or expansion and are passed on
 * as events.
 */
#include "game/gui/TreeControl.h"

#include <MyGUI_Gui.h>
#include <MyGUI_ResourceImageSet.h>

#include <algorithm>

namespace MyGUI {

namespace {

// The length the bar's track moves along, which the bar keeps to itself.
struct TrackPlace : ScrollBar {
    // Naming the protected method through the derived type yields a member pointer of ScrollBar,
    // which can be called on a plain bar without casting it.
    static int Of(const ScrollBar* bar) { return (bar->*(&TrackPlace::getTrackPlaceLength))(); }
};

// An absent property reads as 0, so a caller has to raise a value that must not be zero.
int ReadInt(const Widget* widget, const std::string& key) {
    return widget->isUserString(key) ? utility::parseValue<int>(widget->getUserString(key)) : 0;
}

} // namespace

// The first part the skin lacks, or none.
const char* TreeControl::MissingPart() const {
    if (!mScroll) {
        return "Child VScroll not found in skin (TreeControl must have VScroll)";
    }
    if (!mClient) {
        return "Child Widget Client not found in skin (TreeControl must have Client)";
    }
    if (mLineSkin.empty()) {
        return "SkinLine property not found (TreeControl must have SkinLine property)";
    }
    return nullptr;
}

void TreeControl::initialiseOverride() {
    Widget::initialiseOverride();
    assignWidget(mScroll, "VScroll");
    assignWidget(mClient, "Client");
    mLineSkin = getUserString("SkinLine");
    // A broken skin leaves the tree inert rather than throwing out of the
    // widget's creation, which would strand the half-made widget; layouts
    // holding one are refused where they load.
    if (const char* missing = MissingPart()) {
        MYGUI_LOG(Critical, missing);
        mBroken = true;
        // Nothing is subscribed here; together with mBroken the flag keeps invalidate() from
        // subscribing and shutdown from unsubscribing.
        mInvalidated = true;
        return;
    }
    mRoot = new TreeNode(this);
    setNeedKeyFocus(true);
    mScroll->eventScrollChangePosition += newDelegate(this, &TreeControl::onScrollChange);
    mScroll->eventMouseButtonPressed += newDelegate(this, &TreeControl::onItemPressed);
    mClient->eventMouseButtonPressed += newDelegate(this, &TreeControl::onItemPressed);
    setWidgetClient(mClient);
    // At least 1, because ScrollTo, updateScroll and createItemWidgets divide by it.
    mLineHeight = std::max(ReadInt(this, "HeightLine"), 1);
    mLevelOffset = ReadInt(this, "LevelOffset");
    mScroll->setScrollPage(static_cast<size_t>(mLineHeight));
    mScroll->setScrollViewPage(static_cast<size_t>(mLineHeight));
    invalidate();
}

void TreeControl::shutdownOverride() {
    // The frame delegate is attached only while a pass is pending, and a broken tree has none to
    // remove.
    if (mInvalidated && !mBroken) {
        Gui::getInstance().eventFrameStart -= newDelegate(this, &TreeControl::onFrameStart);
    }
    mInvalidated = true; // nothing subscribes again while the nodes go
    mScroll = nullptr;
    mClient = nullptr;
    // Rows and selection are dropped before the nodes, so a _forgetNode call during the deletion
    // finds nothing to touch.
    mItems.clear();
    mSelection = nullptr;
    delete mRoot;
    mRoot = nullptr;
    Widget::shutdownOverride();
}

// The flag makes repeated changes within one frame share one subscription and one pass.
void TreeControl::invalidate() {
    if (!mInvalidated && !mBroken) {
        Gui::getInstance().eventFrameStart += newDelegate(this, &TreeControl::onFrameStart);
        mInvalidated = true;
    }
}

// Null clears the selection and is announced like a node. The node itself is expanded along with
// its ancestors, so its row can be shown.
void TreeControl::setSelection(TreeNode* node) {
    if (node == mSelection || mBroken) {
        return;
    }
    // Stored before the event goes out, so a handler may select another node from inside it, as
    // SLayout::OnTreeSelect does for a repeat entry.
    mSelection = node;
    for (TreeNode* up = node; up; up = up->parent) {
        up->setExpanded(true);
    }
    invalidate();
    eventNodeSelected(this, node);
}

void TreeControl::setRootVisible(bool value) {
    if (mRootVisible != value) {
        mRootVisible = value;
        invalidate();
    }
}

// The position is not limited here; createItemWidgets pulls it back to the end of the range in the
// next pass.
void TreeControl::setScrollPosition(size_t pixels) {
    ScrollTo(pixels);
    invalidate();
}

// Splits pixels into a node number and a rest: with lines of 20, position 50 gives index 2 and
// offset 10, which ScrollPosition() joins to 50 again.
void TreeControl::ScrollTo(size_t pixels) {
    const auto line = static_cast<size_t>(mLineHeight);
    mTopOffset = static_cast<int>(pixels % line);
    mTopIndex = pixels / line;
}

size_t TreeControl::ScrollPosition() const {
    return mTopIndex * static_cast<size_t>(mLineHeight) + static_cast<size_t>(mTopOffset);
}

void TreeControl::setSize(const IntSize& value) {
    Widget::setSize(value);
    invalidate();
}

void TreeControl::setCoord(const IntCoord& value) {
    Widget::setCoord(value);
    invalidate();
}

// Clears the references to a node that is going away, without an event. The row gets a null of the
// same pointer type, so its handlers find no node until the next filling.
void TreeControl::_forgetNode(TreeNode* node) {
    if (mSelection == node) {
        mSelection = nullptr;
    }
    for (TreeControlItem* row : mItems) {
        if (row->getNode() == node) {
            row->setUserData(static_cast<TreeNode*>(nullptr));
        }
    }
}

void TreeControl::onFrameStart(float) {
    if (!mInvalidated) {
        return;
    }
    mVisibleCount = mRoot->countVisible() + (mRootVisible ? 1 : 0);
    updateScroll();
    createItemWidgets();
    fillItems();
    // Reset only after the work, so an invalidate() raised by the resizing above does not
    // subscribe a second time.
    mInvalidated = false;
    Gui::getInstance().eventFrameStart -= newDelegate(this, &TreeControl::onFrameStart);
}

void TreeControl::updateScroll() {
    const int clientHeight = mClient->getHeight();
    // The pixels that do not fit: 30 nodes of 20 in a client 200 high leave 400. The bar takes
    // positions below its range, so it is given one more and 400 stays reachable.
    mScrollRange = mLineHeight * static_cast<int>(mVisibleCount) - clientHeight;
    const int barWidth = mScroll->getWidth();
    if (mScrollRange > 0 && mScroll->getLeft() > mClient->getLeft()) {
        // The client gives up or regains the bar's width only when the bar's visibility changes;
        // doing it in each pass would shrink or widen it again and again.
        if (!mScroll->getVisible()) {
            mClient->setSize(mClient->getWidth() - barWidth, clientHeight);
            mScroll->setVisible(true);
        }
    } else if (mScroll->getVisible()) {
        mScroll->setVisible(false);
        mClient->setSize(mClient->getWidth() + barWidth, clientHeight);
    }
    // A range below one line would wrap the bar's unsigned range.
    mScroll->setScrollRange(static_cast<size_t>(std::max(mScrollRange + 1, 1)));
    // An empty tree would divide by zero. Otherwise the track takes the visible share: a client of
    // 200, a track length of 180 and 30 lines of 20 give 60, a third of the length.
    if (mVisibleCount != 0) {
        mScroll->setTrackSize(clientHeight * TrackPlace::Of(mScroll) / mLineHeight /
                              static_cast<int>(mVisibleCount));
    }
}

// Adds rows until they reach past the client by a line, so a partly scrolled top row leaves no gap
// below: a client of 200 with lines of 20 and no offset gets 12 rows, if that many nodes are
// visible. Rows are kept when fewer are needed; fillItems hides the surplus.
void TreeControl::createItemWidgets() {
    int position = static_cast<int>(ScrollPosition());
    int bottom = mLineHeight * static_cast<int>(mItems.size()) - mTopOffset;
    const int clientHeight = mClient->getHeight();
    while (bottom <= clientHeight + mLineHeight && mItems.size() < mVisibleCount) {
        auto* row = mClient->createWidget<TreeControlItem>(
            mLineSkin, IntCoord(0, bottom, mClient->getWidth(), mLineHeight),
            Align::HStretch | Align::Top);
        if (!row->getButtonExpandCollapse()) {
            MYGUI_LOG(Critical, "Child ButtonExpandCollapse not found in skin "
                                "(TreeControlItem must have ButtonExpandCollapse)");
            // fillRow uses the expander without a check, so a row lacking it must not enter the
            // pool. Once marked broken, the tree books no further passes.
            Gui::getInstance().destroyWidget(row);
            mBroken = true;
            break;
        }
        row->eventMouseButtonPressed += newDelegate(this, &TreeControl::onItemPressed);
        row->eventMouseButtonDoubleClick += newDelegate(this, &TreeControl::onItemDoubleClick);
        row->eventMouseWheel += newDelegate(this, &TreeControl::scrollByWheel);
        row->eventMouseSetFocus += newDelegate(this, &TreeControl::onItemMouseSetFocus);
        row->eventMouseLostFocus += newDelegate(this, &TreeControl::onItemMouseLostFocus);
        row->getButtonExpandCollapse()->eventMouseButtonClick +=
            newDelegate(this, &TreeControl::onExpandCollapseClick);
        // The size before the push is the row's own index, which the mouse focus handler reads
        // back.
        row->_setInternalData(mItems.size());
        mItems.push_back(row);
        bottom += mLineHeight;
    }
    // Nodes may have gone or the client grown since the last scroll, so a place at or past the end
    // is set to show the last node at the bottom. With 30 lines of 20 and a client of 190, rows is
    // 9 and rest 10, giving offset 10 and index 20: position 410, exactly the range.
    if (position >= mScrollRange) {
        if (mScrollRange > 0) {
            const int rows = clientHeight / mLineHeight;
            const int rest = clientHeight % mLineHeight;
            mTopOffset = rest == 0 ? 0 : mLineHeight - rest;
            mTopIndex = mVisibleCount - static_cast<size_t>(rows) - (rest == 0 ? 0 : 1);
            position = static_cast<int>(ScrollPosition());
        } else {
            position = 0;
            mTopIndex = 0;
            mTopOffset = 0;
        }
    }
    mScroll->setScrollPosition(static_cast<size_t>(position));
}

// Walks the expanded nodes depth first with its own stack, numbering them in display order. Nodes
// before mTopIndex are only counted, and the stack's height gives the indent: a shown root has
// depth 0 and its children 1, while under a hidden root the children have 0.
void TreeControl::fillItems() {
    struct Level {
        const std::vector<TreeNode*>* nodes;
        size_t next;
    };
    const std::vector<TreeNode*> rootAlone{mRoot};
    std::vector<Level> walk{{mRootVisible ? &rootAlone : &mRoot->children, 0}};
    size_t number = 0;
    size_t row = 0;
    int top = -mTopOffset;
    while (!walk.empty()) {
        Level& level = walk.back();
        if (level.next >= level.nodes->size()) {
            walk.pop_back();
            continue;
        }
        // The index advances before a child level is pushed, because the push may move the stack's
        // storage and leave `level` dangling.
        TreeNode* node = (*level.nodes)[level.next++];
        const size_t depth = walk.size() - 1;
        if (number >= mTopIndex) {
            if (row >= mItems.size() || number >= mVisibleCount ||
                mItems[row]->getTop() > mClient->getHeight()) {
                break;
            }
            fillRow(mItems[row], node, depth, top);
            top += mLineHeight;
            ++row;
        }
        ++number;
        // Children of a collapsed node take no number and no row.
        if (node->hasChildren() && node->expanded) {
            walk.push_back({&node->children, 0});
        }
    }
    // Leftover rows are hidden but keep their old node, which is why onItemPressed also checks
    // that a row is visible.
    for (; row < mItems.size(); ++row) {
        mItems[row]->setStateSelected(false);
        mItems[row]->setVisible(false);
    }
}

void TreeControl::fillRow(TreeControlItem* row, TreeNode* node, size_t depth, int top) {
    row->setVisible(true);
    row->setCaption(node->text);
    // Only the left edge follows the depth: with a level offset of 15, a node at depth 2 starts at
    // 30.
    row->setPosition(mLevelOffset * static_cast<int>(depth), top);
    row->setStateSelected(node == mSelection);
    row->setUserData(node);
    Button* expander = row->getButtonExpandCollapse();
    expander->setVisible(node->hasChildren());
    // The expander's selected look stands for a collapsed node.
    expander->setStateSelected(!node->expanded);
    ImageBox* image = row->getImage();
    ResourceImageSetPtr images = image ? image->getItemResource() : nullptr;
    if (images) {
        const ImageIndexInfo shown =
            images->getIndexInfo(node->image, node->expanded ? "Expanded" : "Collapsed");
        // An image without a picture for the current state falls back to its "Common" one.
        image->setItemResourceInfo(shown.size.empty() ? images->getIndexInfo(node->image, "Common")
                                                      : shown);
    }
}

// A press on the bare client clears the selection, while one on a hidden row or a row without a
// node leaves it as it is.
void TreeControl::onItemPressed(Widget* sender, int, int, MouseButton id) {
    if ((id != MouseButton::Left && id != MouseButton::Right) || sender == mScroll) {
        return;
    }
    TreeNode* chosen = mSelection;
    if (sender == mClient) {
        chosen = nullptr;
    } else if (auto* row = sender->castType<TreeControlItem>(false);
               row && row->getVisible() && row->getNode()) {
        chosen = row->getNode();
    }
    setSelection(chosen);
    if (id == MouseButton::Right) {
        // Reads mSelection rather than the pressed node, since a selection handler may have moved
        // it meanwhile; it is null after a press on the bare client.
        eventNodeContextMenu(this, mSelection);
    }
}

void TreeControl::onItemDoubleClick(Widget*) {
    // The press before the double click has already selected the row, so the selection stands for
    // the clicked node.
    if (mSelection) {
        eventNodeActivated(this, mSelection);
    }
}

void TreeControl::onItemMouseSetFocus(Widget* sender, Widget*) {
    // This is the row's place in the pool, not the node's number, so it stays the same while
    // scrolling puts other nodes into the row.
    mFocusIndex = *sender->_getInternalData<size_t>();
    eventNodeMouseSetFocus(this, mItems[mFocusIndex]->getNode());
}

void TreeControl::onItemMouseLostFocus(Widget*, Widget* next) {
    // Moving straight onto another row is no loss of focus; that row reports its own node.
    if (next && next->getParent() == mClient) {
        return;
    }
    mFocusIndex = ITEM_NONE;
    eventNodeMouseLostFocus(this, nullptr);
}

void TreeControl::onMouseWheel(int rel) {
    scrollByWheel(nullptr, rel);
    Widget::onMouseWheel(rel);
}

void TreeControl::scrollByWheel(Widget*, int rel) {
    if (mScrollRange <= 0) {
        return;
    }
    const int current = static_cast<int>(mScroll->getScrollPosition());
    // A negative turn scrolls down by one line, limited to the range: from 400 in a range of 410
    // it stops at 410, and a further turn changes nothing and raises no event.
    const int position =
        std::clamp(current + (rel < 0 ? mLineHeight : -mLineHeight), 0, mScrollRange);
    if (position == current) {
        return;
    }
    // Setting the bar from code does not raise its change event, so the new place is applied and
    // announced here.
    mScroll->setScrollPosition(static_cast<size_t>(position));
    ScrollTo(static_cast<size_t>(position));
    invalidate();
    notifyScrolled(static_cast<size_t>(position));
}

void TreeControl::onScrollChange(ScrollBar*, size_t position) {
    ScrollTo(position);
    invalidate();
    notifyScrolled(position);
}

void TreeControl::notifyScrolled(size_t position) {
    eventTreeScrolled(this, position);
    // ITEM_NONE is larger than any row count, so this check also covers the case of no row under
    // the pointer.
    if (mFocusIndex < mItems.size()) {
        eventNodeMouseSetFocus(this, mItems[mFocusIndex]->getNode());
    }
}

void TreeControl::onExpandCollapseClick(Widget* button) {
    auto* row =
        button->getParent() ? button->getParent()->castType<TreeControlItem>(false) : nullptr;
    TreeNode* node = row ? row->getNode() : nullptr;
    if (!node) {
        return;
    }
    node->setExpanded(!node->expanded);
    if (!node->expanded && mSelection && mSelection->isDescendantOf(node)) {
        // Collapsing over the selection moves it up to the collapsed node. It is written directly,
        // because setSelection would expand that node again.
        mSelection = node;
        eventNodeSelected(this, node);
    }
    invalidate();
}

} // namespace MyGUI
