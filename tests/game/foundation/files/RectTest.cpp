/*
 * Checks the RECT and POINT helpers, mostly on one rectangle that each step changes for the next,
 * so the order of the steps matters.
 */
#include "game/foundation/files/Rect.h"

#include <gtest/gtest.h>

namespace {

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Rect, Operations) {
    RECT r{};
    RectSet(r, 1, 1, 4, 4);
    // The half width is truncated: 1 + 3 / 2 = 2.
    const POINT centre = RectCenter(r);
    EXPECT_EQ(centre.x, 2);
    EXPECT_EQ(centre.y, 2);
    RectSet(r, -5, -5, 0, 0);
    EXPECT_EQ(RectCenter(r).x, -3); // -5 + (5 / 2)
    EXPECT_EQ(RectWidth(r), 5);
    EXPECT_EQ(RectHeight(r), 5);

    RectSet(r, 5, 6, 1, 2);
    RectNormalize(r);
    EXPECT_TRUE(Same(r, RECT{1, 2, 5, 6}));

    RectInflate(r, 1, 2);
    EXPECT_TRUE(Same(r, RECT{0, 0, 6, 8}));
    RectOffset(r, 10, -1);
    EXPECT_TRUE(Same(r, RECT{10, -1, 16, 7}));
    RECT copy{};
    RectCopy(copy, r);
    EXPECT_TRUE(Same(copy, r));
    RectClear(copy);
    EXPECT_TRUE(Same(copy, RECT{}));

    // Left and top belong to the rectangle, right and bottom do not. For {10, -1, 16, 7}, x runs
    // from 10 to 15 and y from -1 to 6.
    const struct {
        int x, y;
        bool inside;
    } points[] = {{10, -1, true}, {15, 6, true}, {16, 0, false}, {12, 7, false}, {9, 0, false}};
    for (const auto& p : points) {
        POINT point{};
        PointSet(point, p.x, p.y);
        EXPECT_EQ(RectContainsPoint(point, r), p.inside) << p.x << "," << p.y;
    }
}

} // namespace
