/*
 * Builds picking rays and tests them against planes and triangles. A ray comes from two points or
 * from a screen pixel, which is turned into a far point in camera space and passed on to the
 * two-point form. The triangle test first meets the triangle's plane, then checks the hit point in
 * two dimensions. Since it reads camera-space positions, the ray must be in that space too, and
 * the vertices must already have been transformed for the current camera.
 */
#include "engine/world/QVRay.h"

#include "engine/core/QVEngine.h"

#include <cmath>

namespace Quorvane {
namespace {

// The far point of a screen ray lies at this depth.
constexpr float kScreenRayDepth = 65535.0f;

D3DXVECTOR3 CameraPosition(const QV_VERTEX* vertex) {
    const QV_VERTEX_DATA* d = vertex->data;
    return D3DXVECTOR3(d->cameraX, d->cameraY, d->cameraZ);
}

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

// The caller has already checked beta; points on an edge count as inside.
bool InsideTriangle(float alpha, float beta) {
    return alpha >= 0.0f && alpha + beta <= 1.0f;
}

} // namespace

int32_t QVRay::FromPoints(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
    origin = from;
    end = to;
    direction = to - from;
    const float squared = D3DXVec3LengthSq(&direction);
    // Stops before the division by a zero length.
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
    // The right border, centreX + halfWidth, maps to x = 65535, as far sideways as deep. y is
    // flipped because screen rows grow downward.
    const D3DXVECTOR3 far(
        (static_cast<float>(x) - view->centreX) * kScreenRayDepth / view->halfWidth,
        (view->centreY - static_cast<float>(y)) * kScreenRayDepth / view->halfHeight,
        kScreenRayDepth);
    FromPoints(D3DXVECTOR3(0.0f, 0.0f, 0.0f), far);
}

int32_t QVRay::IntersectsPlane(const QVPlane& plane, float* t) const {
    const D3DXVECTOR3 n(plane.a, plane.b, plane.c);
    const float denominator = D3DXVec3Dot(&direction, &n);
    // Parallel rays end here, and so does a ray with a zero direction.
    if (denominator == 0.0f) {
        return 0;
    }
    *t = (plane.d - D3DXVec3Dot(&n, &origin)) / denominator;
    return *t >= 0.0f && *t <= length ? 1 : 0;
}

int32_t QVRay::IntersectsTriangle(const QV_VERTEX* v1, const QV_VERTEX* v2, const QV_VERTEX* v3,
                                  float* t) const {
    const D3DXVECTOR3 p1 = CameraPosition(v1);
    const D3DXVECTOR3 p2 = CameraPosition(v2);
    const D3DXVECTOR3 p3 = CameraPosition(v3);
    const QVPlane plane(p1, p2, p3);
    // On a miss outside the triangle t has still been written, so use it only when 1 is returned.
    if ((plane.a == 0.0f && plane.b == 0.0f && plane.c == 0.0f) || !IntersectsPlane(plane, t)) {
        return 0;
    }
    const D3DXVECTOR3 h = origin + direction * *t - p1;
    const D3DXVECTOR3 e1 = p2 - p1;
    const D3DXVECTOR3 e2 = p3 - p1;
    // Dropping the normal's largest axis keeps the flattened triangle from collapsing, so the
    // divisors below are not zero.
    const int dominant = DominantAxis(plane);
    const int i = (dominant + 1) % 3;
    const int j = (dominant + 2) % 3;
    const float e1i = Component(e1, i);
    const float e1j = Component(e1, j);
    const float e2i = Component(e2, i);
    const float e2j = Component(e2, j);
    const float hi = Component(h, i);
    const float hj = Component(h, j);
    // Solves h = alpha * e1 + beta * e2. With e1 = (4, 0), e2 = (0, 4) and h = (1, 1), both are
    // 0.25: a hit.
    if (e1i != 0.0f) {
        const float beta = (e1i * hj - e1j * hi) / (e2j * e1i - e2i * e1j);
        return beta >= 0.0f && beta <= 1.0f && InsideTriangle((hi - beta * e2i) / e1i, beta) ? 1
                                                                                             : 0;
    }
    // With e1i zero, the first equation gives beta alone.
    const float beta = hi / e2i;
    return beta >= 0.0f && beta <= 1.0f && InsideTriangle((hj - beta * e2j) / e1j, beta) ? 1 : 0;
}

} // namespace Quorvane
