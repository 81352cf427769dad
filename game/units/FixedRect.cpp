/*
 * Works on boxes whose two corners may come in any order, and compares a fixed-point value with a
 * double after converting the double.
 */
#include "game/units/FixedRect.h"

#include <algorithm>
#include <utility>

FixedVec2 FixedRectCenter(const FixedVec2 (&box)[2]) {
    const FixedVec2 low{std::min(box[0].x, box[1].x), std::min(box[0].y, box[1].y)};
    const FixedPos dx = FixedPos::Difference(box[1].x, box[0].x);
    const FixedPos dy = FixedPos::Difference(box[1].y, box[0].y);
    const auto half = [](FixedPos d) {
        return FixedPos::DivInt(d < FixedPos{} ? FixedPos::Negate(d) : d, 2);
    };
    // Half the absolute difference is added to the smaller coordinate: x values of 10 and 4 give 4
    // + 3 = 7.
    return FixedVec2{low.x + half(dx), low.y + half(dy)};
}

void FixedRectNormalize(FixedVec2 (&box)[2]) {
    if (box[1].x < box[0].x)
        std::swap(box[0].x, box[1].x);
    if (box[1].y < box[0].y)
        std::swap(box[0].y, box[1].y);
}

bool FixedEqualsDouble(double value, FixedPos fixed) {
    return fixed == FixedPos::FromDouble(value);
}
