/*
 * Lays children out in wrapping lines in two passes that share one line breaker. Measuring runs it
 * with the available area and measures each child for the room of the line it is tried on;
 * arranging runs it again with the panel's actual size and the desired sizes left by the measure
 * pass, so measuring has to come first. The lines are not kept between the passes. A floating
 * first child is handled apart and only narrows the lines beside it.
 */
#include "game/gui/WrapPanel.h"

#include <algorithm>

namespace MyGUI {

std::vector<WrapPanel::Line> WrapPanel::Flow(const IntSize& area, const IntSize& floatSize,
                                             bool measure) {
    const bool floating = Floating();
    const bool floatRight = mFloatAlign.isRight();
    const auto beside = [&](int top) {
        // The spacer below the float counts as part of it: with a float 40 high and a spacer of 5,
        // lines starting at 0 to 44 are narrowed and one at 45 has the full width.
        return floating && floatSize.height + mSpacer.height > top;
    };
    const auto lineAt = [&](size_t first, int top) {
        Line line;
        line.first = line.end = first;
        line.top = top;
        const bool narrow = beside(top);
        line.room = narrow ? area.width - mSpacer.width - floatSize.width : area.width;
        line.left = narrow && !floatRight ? mSpacer.width + floatSize.width : 0;
        return line;
    };
    std::vector<Line> lines;
    const size_t start = floating ? 1 : 0;
    Line line = lineAt(start, 0);
    int running = 0;
    const auto close = [&](size_t at) {
        line.end = at;
        line.width = running > 0 ? running - mSpacer.width : 0;
        lines.push_back(line);
        int next = line.top + mSpacer.height + line.height;
        // An empty line beside the float with no spacer would not move: the
        // child goes below the float.
        if (next == line.top && beside(next)) {
            next = floatSize.height + mSpacer.height;
        }
        line = lineAt(at, next);
        running = 0;
    };
    for (size_t i = start; i < getChildCount(); ++i) {
        Widget* child = getChildAt(i);
        while (true) {
            if (measure) {
                updateMeasure(child, IntSize(line.room, area.height));
            }
            const IntSize size = getDesiredSize(child);
            // A child too wide for an empty line is still accepted when the line is clear of the
            // float, since no later line has more room; without this the loop would not end.
            // Beside the float the empty line is closed and the child tried again lower down.
            if (running + size.width <= line.room || (running == 0 && !beside(line.top))) {
                running += size.width + mSpacer.width;
                line.height = std::max(line.height, size.height);
                break;
            }
            close(i);
        }
    }
    close(getChildCount());
    return lines;
}

IntSize WrapPanel::measureContent(const IntSize& available) {
    if (getChildCount() == 0) {
        return {};
    }
    IntSize floatSize;
    if (Floating()) {
        updateMeasure(getChildAt(0), available);
        floatSize = getDesiredSize(getChildAt(0));
        if (getChildCount() == 1) {
            return floatSize;
        }
    }
    const std::vector<Line> lines = Flow(available, floatSize, true);
    IntSize result;
    for (const Line& line : lines) {
        result.width = std::max(result.width, line.width);
    }
    // The final close in Flow adds a line even when it is empty, so back() has an element. A float
    // taller than the lines sets the height.
    result.height = std::max(floatSize.height, lines.back().top + lines.back().height);
    return result;
}

void WrapPanel::arrangeContent() {
    if (getChildCount() == 0) {
        return;
    }
    IntSize floatSize;
    if (Floating()) {
        Widget* first = getChildAt(0);
        floatSize = getDesiredSize(first);
        const int left = mFloatAlign.isRight() ? getWidth() - floatSize.width : 0;
        updateArrange(first, IntCoord(left, 0, floatSize.width, floatSize.height));
    }
    for (const Line& line : Flow(getSize(), floatSize, false)) {
        PlaceLine(line);
    }
}

void WrapPanel::PlaceLine(const Line& line) {
    int x = line.left;
    if (mContentAlign.isHCenter()) {
        x += (line.room - line.width) / 2;
    } else if (mContentAlign.isRight()) {
        x += line.room - line.width;
    }
    for (size_t i = line.first; i < line.end; ++i) {
        Widget* child = getChildAt(i);
        const IntSize size = getDesiredSize(child);
        int y = line.top;
        if (mContentAlign.isVCenter()) {
            y += (line.height - size.height) / 2;
        } else if (mContentAlign.isBottom()) {
            y += line.height - size.height;
        }
        updateArrange(child, IntCoord(x, y, size.width, size.height));
        x += size.width + mSpacer.width;
    }
}

} // namespace MyGUI
