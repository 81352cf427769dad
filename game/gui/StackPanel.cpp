/*
 * Measures the children in order, then stacks them by the heights that measuring left, so
 * measureContent has to run before arrangeContent. The panel asks for the width of its widest
 * child.
 */
#include "game/gui/StackPanel.h"

#include <algorithm>

namespace MyGUI {

IntSize StackPanel::measureContent(const IntSize& available) {
    IntSize result;
    const size_t count = getChildCount();
    for (size_t i = 0; i < count; ++i) {
        Widget* child = getChildAt(i);
        updateMeasure(child, available);
        const IntSize size = getDesiredSize(child);
        result.width = std::max(result.width, size.width);
        // No spacer follows the last child: three children of 20 with a spacer of 5 ask for 70.
        result.height += size.height + (i + 1 < count ? mSpacer.height : 0);
    }
    return result;
}

void StackPanel::arrangeContent() {
    int top = 0;
    for (size_t i = 0; i < getChildCount(); ++i) {
        Widget* child = getChildAt(i);
        const int height = getDesiredSize(child).height;
        updateArrange(child, IntCoord(0, top, getWidth(), height));
        top += height + mSpacer.height;
    }
}

} // namespace MyGUI
