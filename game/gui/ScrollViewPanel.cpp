/*
 * Measures the first child again after a resize and sizes the canvas to it. Both setters resize
 * the base view first, because updateContent reads the client's new width.
 */
#include "game/gui/ScrollViewPanel.h"

#include "game/gui/Panel.h"

#include <MyGUI_ScrollBar.h>

#include <limits>

namespace MyGUI {

void ScrollViewPanel::updateContent() {
    Widget* client = mScrollViewClient;
    if (!client || !client->getVisible() || getChildCount() == 0) {
        return;
    }
    Widget* child = getChildAt(0);
    constexpr int kUnbounded = std::numeric_limits<int>::max();
    const int bar = mVScroll ? mVScroll->getWidth() : 0;
    const bool barShown = mVScroll && mVScroll->getVisible();
    // The width beside a shown bar: with a 16 pixel bar, a client of 200 while it is hidden and
    // one of 184 while it is shown both give 184 here and 200 for the wide case below.
    const int narrow = client->getWidth() - (barShown ? 0 : bar);
    Panel::updateMeasure(child, IntSize(narrow, kUnbounded));
    const int tall = Panel::getDesiredSize(child).height;
    if (client->getHeight() < tall) {
        Panel::updateArrange(child, IntCoord(0, 0, narrow, tall));
        setCanvasSize(narrow, tall);
        return;
    }
    // The child fits even at the narrow width, so no bar is needed and it is laid out at the full
    // one.
    const int wide = client->getWidth() + (barShown ? bar : 0);
    Panel::updateMeasure(child, IntSize(wide, kUnbounded));
    const int height = Panel::getDesiredSize(child).height;
    Panel::updateArrange(child, IntCoord(0, 0, wide, height));
    setCanvasSize(wide, height);
}

void ScrollViewPanel::setSize(const IntSize& value) {
    ScrollView::setSize(value);
    updateContent();
}

void ScrollViewPanel::setCoord(const IntCoord& value) {
    ScrollView::setCoord(value);
    updateContent();
}

} // namespace MyGUI
