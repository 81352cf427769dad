/*
 * Builds line segments and tests them against planes, triangles, spheres, boxes and polytopes.
 * FromPoints sets origin, end, unit direction and length, and the tests need these four to agree,
 * as some compare the end points and others measure along the direction. The triangle test goes
 * through IntersectsPlane and the polytope test through IntersectsHalfSpace. The t they hand back
 * is a distance from the origin, which Clip takes to move the end.
 */
#include "engine/world/collision/QVRay.h"

#include "engine/core/QVEngine.h"
#include "engine/world/collision/QVBox.h"
#include "engine/world/collision/QVPolytope.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// The far point of a screen ray lies at this depth.
constexpr float kScreenRayDepth = 65535.0f;
// Sphere crossings nearer than this to the origin do not count.
constexpr float kSphereMargin = 1e-6f;

float Component(const D3DXVECTOR3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The axis along which the normal is largest: x wins ties with y, and the
// winner of those wins ties with z.
int DominantAxis(const QVPlane& plane) {
    const float x = std::fabs(plane.a);
    const float y = std::fabs(plane.b);
    const float z = std::fabs(plane.c);
    const int first = y > x ? 1 : 0;
    return z > (first == 1 ? y : x) ? 2 : first;
}

bool InsideTriangle(float alpha, float beta) {
    return alpha >= 0.0f && alpha + beta <= 1.0f;
}

constexpr int32_t kEntering = QV_RAY_CROSSES | QV_RAY_END_INSIDE;
// Bit k of the entering-plane mask marks plane k, later planes share the top bit.
constexpr int32_t kLastMaskBit = 31;

// The code of a segment that meets a volume from entry to exit along it.
int32_t SpanCode(float entry, float exit, float length) {
    // Exact comparison works because entry and exit keep their starting values, 0 and length, when
    // the segment crosses no face on that side.
    const bool originInside = entry == 0.0f;
    const bool endInside = exit == length;
    if (originInside && endInside) {
        return QV_RAY_WHOLLY_INSIDE;
    }
    return QV_RAY_CROSSES | (originInside ? QV_RAY_ORIGIN_INSIDE : 0) |
           (endInside ? QV_RAY_END_INSIDE : 0);
}

} // namespace

// When the points coincide the result is 0, direction is zero and length keeps its old value, so
// the ray is not ready for the tests.
int32_t QVRay::FromPoints(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
    origin = from;
    end = to;
    direction = to - from;
    const float squared = D3DXVec3LengthSq(&direction);
    if (squared == 0.0f) {
        return 0;
    }
    length = std::sqrt(squared);
    direction = direction / length;
    return 1;
}

void QVRay::FromScreenCoordinates(long x, long y) {
    const QVViewport* view = QV.activeViewport;
    if (!view || view->halfWidth == 0.0f || view->halfHeight == 0.0f) {
        QV.LogMessage(QV_LOG_ERROR, "FromScreenCoordinates: no active viewport");
        *this = QVRay{};
        return;
    }
    // Screen y grows downward, hence the reversed subtraction. With centreX and halfWidth both
    // 320, x = 640 on the centre row gives 320 * 65535 / 320 = 65535, a ray at 45 degrees to the z
    // axis.
    const D3DXVECTOR3 far(
        (static_cast<float>(x) - view->centreX) * kScreenRayDepth / view->halfWidth,
        (view->centreY - static_cast<float>(y)) * kScreenRayDepth / view->halfHeight,
        kScreenRayDepth);
    FromPoints(D3DXVECTOR3(0.0f, 0.0f, 0.0f), far);
}

// t is not compared with length, so a larger t lengthens the ray. out may be the ray itself.
void QVRay::Clip(QVRay* out, float t) const {
    const D3DXVECTOR3 clipped = origin + direction * t;
    if (out != this) {
        out->origin = origin;
        out->direction = direction;
    }
    out->end = clipped;
    out->length = t;
}

int32_t QVRay::IntersectsPlane(const QVPlane& plane, float* t) const {
    const D3DXVECTOR3 n(plane.a, plane.b, plane.c);
    // A parallel ray leaves t alone; otherwise t is written even when the result is 0. From y = 10
    // straight down to the plane y = 4 with its normal up, t = (4 - 10) / -1 = 6.
    const float denominator = D3DXVec3Dot(&direction, &n);
    if (denominator == 0.0f) {
        return 0;
    }
    *t = (plane.d - D3DXVec3Dot(&n, &origin)) / denominator;
    return *t >= 0.0f && *t <= length ? 1 : 0;
}

int32_t QVRay::IntersectsTriangle(const QV_VERTEX* v1, const QV_VERTEX* v2, const QV_VERTEX* v3,
                                  float* t) const {
    const D3DXVECTOR3 p1 = TransformedPosition(v1);
    const D3DXVECTOR3 p2 = TransformedPosition(v2);
    const D3DXVECTOR3 p3 = TransformedPosition(v3);
    const QVPlane plane(p1, p2, p3);
    if ((plane.a == 0.0f && plane.b == 0.0f && plane.c == 0.0f) || !IntersectsPlane(plane, t)) {
        return 0;
    }
    // The hit point relative to p1 is solved as alpha * e1 + beta * e2 on two axes; dropping the
    // axis where the normal is largest keeps the projected triangle from collapsing to a line.
    // With e1 = (4, 0), e2 = (0, 4) and h = (1, 2) on axes i and j, beta = 8 / 16 = 0.5 and alpha
    // = 1 / 4, so the point is inside.
    const D3DXVECTOR3 h = origin + direction * *t - p1;
    const D3DXVECTOR3 e1 = p2 - p1;
    const D3DXVECTOR3 e2 = p3 - p1;
    const int dominant = DominantAxis(plane);
    const int i = (dominant + 1) % 3;
    const int j = (dominant + 2) % 3;
    const float e1i = Component(e1, i);
    const float e1j = Component(e1, j);
    const float e2i = Component(e2, i);
    const float e2j = Component(e2, j);
    const float hi = Component(h, i);
    const float hj = Component(h, j);
    if (e1i != 0.0f) {
        const float beta = (e1i * hj - e1j * hi) / (e2j * e1i - e2i * e1j);
        return beta >= 0.0f && beta <= 1.0f && InsideTriangle((hi - beta * e2i) / e1i, beta) ? 1
                                                                                             : 0;
    }
    // Here e1 has no part on axis i, so beta follows from that axis alone. The projected triangle
    // has area, so e2i and e1j are not 0.
    const float beta = hi / e2i;
    return beta >= 0.0f && beta <= 1.0f && InsideTriangle((hj - beta * e2j) / e1j, beta) ? 1 : 0;
}

// Solves the quadratic for a unit direction and takes the near crossing, or the far one when the
// near lies behind the origin. From 5 away, aimed at the centre of a sphere of radius 2, b = -5
// and s = 2, so t = 3. Length is not tested, so t may lie past the end.
int32_t QVRay::IntersectsSphere(D3DXVECTOR3 centre, float radius, float* t) const {
    const D3DXVECTOR3 m = origin - centre;
    const float b = D3DXVec3Dot(&direction, &m);
    const float discriminant = b * b - (D3DXVec3Dot(&m, &m) - radius * radius);
    if (discriminant < 0.0f) {
        return 0;
    }
    const float s = std::sqrt(discriminant);
    float hit = -b - s;
    if (!(hit > kSphereMargin)) {
        hit = s - b;
    }
    if (!(hit > kSphereMargin)) {
        return 0;
    }
    *t = hit;
    return 1;
}

int32_t QVRay::IntersectsHalfSpace(const QVPlane* plane, float* t) const {
    const D3DXVECTOR3 n(plane->a, plane->b, plane->c);
    const float atOrigin = D3DXVec3Dot(&n, &origin);
    int32_t code = atOrigin <= plane->d ? QV_RAY_ORIGIN_INSIDE : 0;
    code |= D3DXVec3Dot(&n, &end) <= plane->d ? QV_RAY_END_INSIDE : 0;
    if (code == QV_RAY_MISSES) {
        return QV_RAY_MISSES;
    }
    if (code == (QV_RAY_ORIGIN_INSIDE | QV_RAY_END_INSIDE)) {
        *t = length;
        return QV_RAY_WHOLLY_INSIDE;
    }
    // The ends lie on different sides here; the test for 0 covers a direction that rounding makes
    // parallel to the plane.
    const float along = D3DXVec3Dot(&direction, &n);
    *t = along != 0.0f ? (plane->d - atOrigin) / along : 0.0f;
    return code | QV_RAY_CROSSES;
}

// Narrows the segment to the part inside all three slabs. Going from x = 0 to x = 10, a box from 2
// to 4 gives entry 2 and exit 4, and axes whose slab holds both ends change nothing. The divisions
// run when the ends lie on different sides of a face, so v is not 0 there.
int32_t QVRay::IntersectsBox(const QVBox& box, float* t) const {
    // Where the segment enters and leaves the slab of each axis; an axis it
    // does not cross keeps the values of the one before.
    float entry = 0.0f;
    float exit = length;
    float latestEntry = 0.0f;
    float earliestExit = length;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = Component(origin, axis);
        const float e = Component(end, axis);
        const float low = Component(box.minimum, axis);
        const float high = Component(box.maximum, axis);
        const float v = Component(direction, axis);
        if (low > o) {
            if (low > e) {
                return QV_RAY_MISSES;
            }
            entry = (low - o) / v;
        } else if (low > e) {
            exit = (low - o) / v;
        }
        if (o > high) {
            if (e > high) {
                return QV_RAY_MISSES;
            }
            entry = (high - o) / v;
        } else if (e > high) {
            exit = (high - o) / v;
        }
        latestEntry = std::max(latestEntry, entry);
        earliestExit = std::min(earliestExit, exit);
    }
    *t = latestEntry;
    // Leaving one slab before entering another passes beside the box.
    if (latestEntry > earliestExit) {
        return QV_RAY_MISSES;
    }
    return SpanCode(latestEntry, earliestExit, length);
}

// Each plane's code is ANDed in, so an inside bit survives when that end is inside every
// half-space, and a plane with both ends outside ends the test. t is the exit distance when the
// origin is inside, else the entry distance. An empty list gives wholly inside.
int32_t QVRay::IntersectsPolytope(const QVPolytope* polytope, float* t,
                                  int32_t* enteringPlanes) const {
    *enteringPlanes = 0;
    int32_t code = QV_RAY_WHOLLY_INSIDE;
    float entry = 0.0f;
    float exit = length;
    for (int32_t k = 0; k < polytope->GetNumPlanes(); ++k) {
        float crossing = length;
        const int32_t planeCode = IntersectsHalfSpace(polytope->planes[k].get(), &crossing);
        code &= planeCode;
        if (code == QV_RAY_MISSES) {
            return QV_RAY_MISSES;
        }
        // An entering plane can move the entry later; the others, including those that hold both
        // ends and report length, bound the exit.
        if (planeCode == kEntering) {
            *enteringPlanes |= static_cast<int32_t>(1u << std::min(k, kLastMaskBit));
            entry = std::max(entry, crossing);
        } else {
            exit = std::min(exit, crossing);
        }
    }
    // Leaving one half-space before entering another passes beside the
    // polytope.
    if (entry > exit) {
        return QV_RAY_MISSES;
    }
    *t = (code & QV_RAY_ORIGIN_INSIDE) ? exit : entry;
    return code;
}

} // namespace Quorvane
