// Polygon operations on map coordinates: convex hull, point in polygon and
// the overlap of a four-corner quad with a polygon. A polygon is its vertices
// in order, closed implicitly from the last vertex back to the first.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>
#include <vector>

// Sorts points by x, then y, and appends their hull to hull counter-clockwise
// from the lowest-x (then lowest-y) point. Returns the hull size plus one.
// points must not be empty.
int ConvexHull(std::vector<FixedVec2>& points, std::vector<FixedVec2>& hull);

// Winding-number test; a polygon without vertices contains nothing.
bool PointInPolygon(int count, FixedVec2 point, const FixedVec2* vertices);
bool PointInPolygonList(const std::vector<FixedVec2>& polygon, FixedVec2 point);

// True when the quad (four corners in order) and the polygon overlap.
bool QuadIntersectsPolygon(const FixedVec2* quad, const FixedVec2* vertices, int count);
bool QuadIntersectsPolygonList(const FixedVec2* quad, const std::vector<FixedVec2>& polygon);

// True when the segment a-b, rounded to whole units, crosses an edge of the quad.
bool SegmentHitsQuad(FixedVec2 a, FixedVec2 b, const FixedVec2* quad);

struct IntPoint {
    int32_t x;
    int32_t y;
};
// Whether segment p1-p2 crosses p3-p4, on 32-bit whole numbers with wrapping
// products; parallel and collinear segments never cross.
bool SegmentsCross(IntPoint p1, IntPoint p2, IntPoint p3, IntPoint p4);
