/*
 * Checks convex hulls, point-in-polygon tests, the overlap of a quad with a polygon, and segment
 * crossing. The cases are tables of small shapes whose labels name the property at stake, and many
 * sit on a border: a point on an edge, a thin sliver, segments that only touch. Overlap builds on
 * the other two questions, since shapes can overlap by containing a corner or only by crossing
 * edges.
 */
#include "game/foundation/fixed/Polygon.h"

#include <gtest/gtest.h>

namespace {

FixedVec2 P(double x, double y) {
    return {FixedPos::FromDouble(x), FixedPos::FromDouble(y)};
}

// Takes the points by value because ConvexHull sorts the list it is given.
std::vector<FixedVec2> Hull(std::vector<FixedVec2> points, int* ring = nullptr) {
    std::vector<FixedVec2> hull;
    const int n = ConvexHull(points, hull);
    if (ring) {
        *ring = n;
    }
    return hull;
}

TEST(Polygon, ConvexHull) {
    // The expected hulls start at the leftmost point, the lowest one if several share that x, and
    // run counter-clockwise. Points on a single x leave just the lowest and the highest, and
    // repeated points count once. The sliver has a doubled area of 10 * 0.05 = 0.5, so its third
    // point is dropped.
    const struct {
        const char* what;
        std::vector<FixedVec2> points;
        std::vector<FixedVec2> hull;
    } cases[] = {
        {"single point", {P(3, 4)}, {P(3, 4)}},
        {"one x", {P(2, 7), P(2, -1), P(2, 3)}, {P(2, -1), P(2, 7)}},
        {"all equal", {P(2, 7), P(2, 7)}, {P(2, 7)}},
        {"square and centre",
         {P(10, 10), P(5, 5), P(0, 10), P(10, 0), P(0, 0)},
         {P(0, 0), P(10, 0), P(10, 10), P(0, 10)}},
        {"inner point just above the right end is dropped",
         {P(0, 0), P(10, 0), P(8, 2), P(5, 9)},
         {P(0, 0), P(10, 0), P(5, 9)}},
        {"inner point near the top is dropped",
         {P(0, 0), P(10, 0), P(3, 2), P(6, 9)},
         {P(0, 0), P(10, 0), P(6, 9)}},
        {"column ends on both sides",
         {P(0, 0), P(0, 10), P(20, 0), P(20, 10), P(10, -5), P(10, 15), P(10, 5)},
         {P(0, 0), P(10, -5), P(20, 0), P(20, 10), P(10, 15), P(0, 10)}},
        {"a sliver of doubled area below one unit collapses to its base",
         {P(0, 0), P(10, 0), P(5, 0.05)},
         {P(0, 0), P(10, 0)}},
    };
    for (const auto& c : cases) {
        int ring = 0;
        EXPECT_EQ(Hull(c.points, &ring), c.hull) << c.what;
        // The returned count is one more than the number of hull points, as for a ring that comes
        // back to its start; even a single point gives 2.
        EXPECT_EQ(ring, static_cast<int>(c.hull.size()) + 1) << c.what;
    }
    std::vector<FixedVec2> points{P(5, 1), P(1, 2), P(1, 1)}, hull{P(9, 9)};
    ConvexHull(points, hull);
    // The input ends up sorted by x and then by y.
    EXPECT_EQ(points, (std::vector<FixedVec2>{P(1, 1), P(1, 2), P(5, 1)}));
    // The old entry stays in front, so a caller that reuses a vector has to clear it first.
    EXPECT_EQ(hull.front(), P(9, 9)) << "the hull is appended";
}

TEST(Polygon, PointInPolygon) {
    const std::vector<FixedVec2> square{P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
    const std::vector<FixedVec2> clockwise(square.rbegin(), square.rend());
    const std::vector<FixedVec2> notch{P(0, 0), P(10, 0), P(10, 10), P(5, 2), P(0, 10)};
    const struct {
        const char* what;
        // A reference, so the three vectors above must outlive the table.
        const std::vector<FixedVec2>& polygon;
        FixedVec2 point;
        bool inside;
    } cases[] = {
        {"centre", square, P(5, 5), true},
        {"centre of a clockwise polygon", clockwise, P(5, 5), true},
        {"outside", square, P(15, 5), false},
        {"bottom edge counts in", square, P(5, 0), true},
        {"top edge counts out", square, P(5, 10), false},
        {"just inside the right edge is on its line", square, P(9.95, 5), false},
        {"well inside the right edge", square, P(9.5, 5), true},
        {"in the notch", notch, P(5, 5), false},
        {"beside the notch", notch, P(2, 3), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInPolygonList(c.polygon, c.point), c.inside) << c.what;
    }
    // An empty polygon contains nothing, not even the origin.
    EXPECT_FALSE(PointInPolygonList({}, P(0, 0)));
}

TEST(Polygon, QuadIntersectsPolygon) {
    const FixedVec2 quad[4] = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
    const FixedVec2 bar[4] = {P(-5, 4), P(15, 4), P(15, 6), P(-5, 6)};
    const struct {
        const char* what;
        std::vector<FixedVec2> polygon;
        bool overlap;
    } cases[] = {
        {"quad inside the polygon", {P(-10, -10), P(20, -10), P(20, 20), P(-10, 20)}, true},
        {"polygon inside the quad", {P(2, 2), P(4, 2), P(3, 4)}, true},
        {"cross shape", {P(4, -5), P(6, -5), P(6, 15), P(4, 15)}, true},
        {"apart", {P(20, 20), P(30, 20), P(25, 30)}, false},
        {"empty polygon", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuadIntersectsPolygonList(quad, c.polygon), c.overlap) << c.what;
    }
    // The cross needs the edge step: no corner of either lies in the other.
    const std::vector<FixedVec2> upright{P(4, -5), P(6, -5), P(6, 15), P(4, 15)};
    for (const FixedVec2& corner : bar) {
        EXPECT_FALSE(PointInPolygonList(upright, corner));
    }
    EXPECT_TRUE(QuadIntersectsPolygonList(bar, upright));
}

TEST(Polygon, SegmentsCross) {
    // Touching at an end counts as crossing, but overlapping on the same line does not. In "short
    // of each other" the x and y ranges do overlap, yet the first segment stops at x + y = 8 and
    // the other lies on x + y = 10, so comparing ranges is not enough.
    const struct {
        const char* what;
        IntPoint p1, p2, p3, p4;
        bool cross;
    } cases[] = {
        {"X", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"X reversed", {10, 10}, {0, 0}, {10, 0}, {0, 10}, true},
        {"touching at an end", {0, 0}, {10, 0}, {10, -5}, {10, 5}, true},
        {"short of each other", {0, 0}, {4, 4}, {0, 10}, {10, 0}, false},
        {"collinear overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
        {"x ranges apart", {0, 0}, {1, 1}, {5, 0}, {6, 1}, false},
        {"y ranges apart", {0, 0}, {1, 1}, {0, 5}, {1, 6}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SegmentsCross(c.p1, c.p2, c.p3, c.p4), c.cross) << c.what;
    }
    const FixedVec2 quad[4] = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
    EXPECT_TRUE(SegmentHitsQuad(P(5, 5), P(15, 5), quad));
    // A segment wholly inside touches no edge and is no hit, so a caller that cares about
    // containment has to test a point as well.
    EXPECT_FALSE(SegmentHitsQuad(P(2, 2), P(8, 8), quad));
    // Rounded half up: 10.5 reaches the edge at 11, 10.4 stays at 10.
    const FixedVec2 beyond[4] = {P(11, 0), P(20, 0), P(20, 10), P(11, 10)};
    EXPECT_TRUE(SegmentHitsQuad(P(5, 5), P(10.5, 5), beyond));
    EXPECT_FALSE(SegmentHitsQuad(P(5, 5), P(10.4, 5), beyond));
}

} // namespace
