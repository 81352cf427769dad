/*
 * Builds convex hulls and tests points, quads and segments against polygons. The hull code sorts
 * its input and grows a lower and an upper chain on one stack, dropping points by the sign of
 * IsLeft. The overlap test first checks the corners of each shape against the other by winding
 * number, then falls back to edge crossings. Those crossings use coordinates rounded to whole
 * units, while containment uses the unrounded values.
 */
#include "game/foundation/fixed/Polygon.h"

#include "game/foundation/fixed/FixedCross.h"

#include <algorithm>

namespace {

// Positive when p lies left of the line from p0 to p1.
int64_t IsLeft(FixedVec2 p0, FixedVec2 p1, FixedVec2 p) {
    return FixedCross(p0, p, p1);
}

bool ByXThenY(FixedVec2 a, FixedVec2 b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// Pops from the stack while its top turns clockwise or straight toward p, but
// never below `floor` entries, then pushes p.
void PushHullPoint(std::vector<FixedVec2>& stack, size_t floor, FixedVec2 p) {
    while (stack.size() > floor && IsLeft(stack[stack.size() - 2], stack.back(), p) <= 0) {
        stack.pop_back();
    }
    stack.push_back(p);
}

} // namespace

// After sorting, 0..minmax share the lowest x and maxmin..maxmax the highest. For the square
// (0,0), (0,2), (2,0), (2,2), minmax is 1 and maxmin 2: the lower chain gives (0,0), (2,0), then
// (2,2) is pushed, the upper chain adds (0,2), and (0,0) closes the stack at 5 entries, so 4 go to
// hull and 5 is returned.
int ConvexHull(std::vector<FixedVec2>& points, std::vector<FixedVec2>& hull) {
    std::sort(points.begin(), points.end(), ByXThenY);
    const std::vector<FixedVec2>& P = points;
    const int last = static_cast<int>(P.size()) - 1;
    int minmax = 0;
    while (minmax < last && P[minmax + 1].x == P[0].x) {
        ++minmax;
    }
    // All points share one x, so the hull is a vertical segment, or a single point when the lowest
    // and highest y agree too.
    if (minmax == last) {
        hull.push_back(P[0]);
        const bool distinct = P[last].y != P[0].y;
        if (distinct) {
            hull.push_back(P[last]);
        }
        return distinct ? 3 : 2;
    }
    int maxmin = last;
    // Needs no lower bound: P[0].x differs from P[last].x here, so the loop stops before the index
    // reaches 0.
    while (P[maxmin - 1].x == P[last].x) {
        --maxmin;
    }
    const int maxmax = last;
    std::vector<FixedVec2> stack{P[0]};
    for (int i = minmax + 1; i <= maxmin; ++i) {
        // Points on or above the line from P[0] to P[maxmin] cannot be on the lower chain. The end
        // point lies on that line itself and is exempt, or the chain would never reach it.
        if (i < maxmin && IsLeft(P[0], P[maxmin], P[i]) >= 0) {
            continue;
        }
        PushHullPoint(stack, 1, P[i]);
    }
    if (maxmax != maxmin) {
        stack.push_back(P[maxmax]);
    }
    // The upper chain starts at the stack's top; it is never popped.
    const size_t bottom = stack.size();
    for (int i = maxmin - 1; i >= minmax; --i) {
        if (i > minmax && IsLeft(P[maxmax], P[minmax], P[i]) >= 0) {
            continue;
        }
        PushHullPoint(stack, bottom, P[i]);
    }
    // With minmax at 0 the upper chain has already ended on P[0]. Either way the stack now ends
    // with a second P[0], which the insert below leaves out but the returned size counts.
    if (minmax != 0) {
        stack.push_back(P[0]);
    }
    hull.insert(hull.end(), stack.begin(), stack.end() - 1);
    return static_cast<int>(stack.size());
}

// An edge counts only if it spans the point's height half-open, lower end included and upper end
// excluded, so a vertex at that height is not counted twice and horizontal edges never count. For
// an upright rectangle this puts the left and bottom edges inside, the right and top edges
// outside.
bool PointInPolygon(int count, FixedVec2 point, const FixedVec2* vertices) {
    int winding = 0;
    for (int i = 0; i < count; ++i) {
        const FixedVec2 a = vertices[i], b = vertices[(i + 1) % count];
        if (a.y <= point.y) {
            if (b.y > point.y && IsLeft(a, b, point) > 0) {
                ++winding;
            }
        } else if (b.y <= point.y && IsLeft(a, b, point) < 0) {
            --winding;
        }
    }
    return winding != 0;
}

bool PointInPolygonList(const std::vector<FixedVec2>& polygon, FixedVec2 point) {
    return PointInPolygon(static_cast<int>(polygon.size()), point, polygon.data());
}

bool QuadIntersectsPolygon(const FixedVec2* quad, const FixedVec2* vertices, int count) {
    for (int i = 0; i < 4; ++i) {
        if (PointInPolygon(count, quad[i], vertices)) {
            return true;
        }
    }
    for (int j = 0; j < count; ++j) {
        if (PointInPolygon(4, vertices[j], quad)) {
            return true;
        }
    }
    // Needed when neither shape has a corner inside the other, as with two bars laid crosswise.
    for (int j = 0; j < count; ++j) {
        if (SegmentHitsQuad(vertices[j], vertices[(j + 1) % count], quad)) {
            return true;
        }
    }
    return false;
}

bool QuadIntersectsPolygonList(const FixedVec2* quad, const std::vector<FixedVec2>& polygon) {
    if (polygon.empty()) {
        return false;
    }
    return QuadIntersectsPolygon(quad, polygon.data(), static_cast<int>(polygon.size()));
}

namespace {

IntPoint Rounded(FixedVec2 p) {
    return {static_cast<int32_t>(FixedRoundHalfUp(p.x)),
            static_cast<int32_t>(FixedRoundHalfUp(p.y))};
}

// Subtracts as unsigned because signed overflow would be undefined.
int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// a*b - c*d with 32-bit wrap-around.
int32_t Det(int32_t a, int32_t b, int32_t c, int32_t d) {
    const uint32_t ab = static_cast<uint32_t>(a) * static_cast<uint32_t>(b);
    const uint32_t cd = static_cast<uint32_t>(c) * static_cast<uint32_t>(d);
    return static_cast<int32_t>(ab - cd);
}

// Whether the ranges [a1, a2] and [b1, b2] overlap, given the signs of the
// differences a2 - a1 and b1 - b2 that order each pair.
bool RangesOverlap(int32_t a1, int32_t a2, int32_t A, int32_t b1, int32_t b2, int32_t B) {
    const int32_t aLow = A < 0 ? a2 : a1, aHigh = A < 0 ? a1 : a2;
    const int32_t bLow = B > 0 ? b2 : b1, bHigh = B > 0 ? b1 : b2;
    return aHigh >= bLow && bHigh >= aLow;
}

// Whether v lies outside 0 .. f (or f .. 0 when f is not positive).
bool OutsideSpan(int32_t v, int32_t f) {
    return f > 0 ? (v < 0 || v > f) : (v > 0 || v < f);
}

} // namespace

// Solves for the crossing as two fractions over the common denominator f, without dividing. For
// (0,0)-(4,4) and (0,4)-(4,0), f is -32 and both numerators are -16, so the lines meet halfway
// along each segment. A numerator equal to 0 or f is an end point, so touching counts as crossing.
bool SegmentsCross(IntPoint p1, IntPoint p2, IntPoint p3, IntPoint p4) {
    const int32_t Ax = Sub(p2.x, p1.x), Bx = Sub(p3.x, p4.x);
    if (!RangesOverlap(p1.x, p2.x, Ax, p3.x, p4.x, Bx)) {
        return false;
    }
    const int32_t Ay = Sub(p2.y, p1.y), By = Sub(p3.y, p4.y);
    if (!RangesOverlap(p1.y, p2.y, Ay, p3.y, p4.y, By)) {
        return false;
    }
    const int32_t Cx = Sub(p1.x, p3.x), Cy = Sub(p1.y, p3.y);
    const int32_t f = Det(Ay, Bx, Ax, By);
    if (OutsideSpan(Det(By, Cx, Bx, Cy), f) || OutsideSpan(Det(Ax, Cy, Ay, Cx), f)) {
        return false;
    }
    // Collinear segments give zero for f and both numerators and so pass the span tests; this
    // rejects them.
    return f != 0;
}

bool SegmentHitsQuad(FixedVec2 a, FixedVec2 b, const FixedVec2* quad) {
    const IntPoint p = Rounded(a), q = Rounded(b);
    for (int i = 0; i < 4; ++i) {
        if (SegmentsCross(p, q, Rounded(quad[i]), Rounded(quad[(i + 1) % 4]))) {
            return true;
        }
    }
    return false;
}
