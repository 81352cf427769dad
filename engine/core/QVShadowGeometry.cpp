/*
 * Fits light cones, boxes, spheres and frustum planes around scene geometry for shadow maps. Boxes
 * are broken into corners, the corners go through a matrix, and the results are gathered into a
 * new box, sphere or cone. The ray test and the frustum both work with planes whose value is
 * positive on the inner side. Nothing is kept between calls; results go to the return value or the
 * caller's object.
 */
#include "engine/core/QVShadowGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Quorvane {
namespace {

// The six faces of a box as planes with inward normals.
ShadowPlane BoxPlane(const BoundingBox& box, int i) {
    // Faces come in pairs per axis, smaller side first. As the normals have length 1, PlaneValue
    // gives the depth inside the face: with minPt.x = -2, a point at x = 1 gives 1 + 2 = 3.
    switch (i) {
    case 0:
        return {1, 0, 0, -box.minPt.x};
    case 1:
        return {-1, 0, 0, box.maxPt.x};
    case 2:
        return {0, 1, 0, -box.minPt.y};
    case 3:
        return {0, -1, 0, box.maxPt.y};
    case 4:
        return {0, 0, 1, -box.minPt.z};
    default:
        return {0, 0, -1, box.maxPt.z};
    }
}

float PlaneValue(const ShadowPlane& p, const D3DXVECTOR3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

// Catches values too small to divide by; a subnormal divisor could overflow the quotient.
bool Negligible(float value) {
    return value == 0.0f || std::fpclassify(value) == FP_SUBNORMAL;
}

// True when the point lies on the inner side of every face but `skip`.
bool InsideOtherFaces(const BoundingBox& box, const D3DXVECTOR3& point, int skip) {
    for (int j = 0; j < 6; ++j) {
        // The small tolerance keeps hits on an edge or corner from being lost to rounding. The
        // struck face is skipped because the point lies on it by construction.
        if (j != skip && PlaneValue(BoxPlane(box, j), point) < -0.00015f) {
            return false;
        }
    }
    return true;
}

// Looks along `direction` from the apex and widens the cone's angles, near and
// far distances to hold every point.
void FitPoints(ShadowCone* cone, const std::vector<D3DXVECTOR3>& points, const D3DXMATRIX& m) {
    const D3DXVECTOR3 yAxis(0, 1, 0);
    // Within about 8 degrees of the y axis the view's side vector would nearly vanish, so z serves
    // as up instead.
    const D3DXVECTOR3 up =
        std::fabs(D3DXVec3Dot(&cone->direction, &yAxis)) > 0.99f ? D3DXVECTOR3(0, 0, 1) : yAxis;
    const D3DXVECTOR3 at = cone->apex + cone->direction;
    D3DXMatrixLookAtLH(&cone->view, &cone->apex, &at, &up);
    // Points pass through m first and the view second, so a caller whose points are already
    // transformed passes the identity.
    const D3DXMATRIX toView = m * cone->view;
    cone->nearPlane = 1e32f;
    cone->farPlane = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (const D3DXVECTOR3& point : points) {
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &point, &toView);
        // Keeps the largest tangent on either side of the axis, so the cone is symmetrical and
        // fovX and fovY are half-angles: x = 3 at z = 3 gives 1, which is 45 degrees. A point must
        // not lie at depth 0.
        maxX = std::max(maxX, std::fabs(p.x / p.z));
        maxY = std::max(maxY, std::fabs(p.y / p.z));
        cone->nearPlane = std::min(cone->nearPlane, p.z);
        cone->farPlane = std::max(cone->farPlane, p.z);
    }
    cone->fovX = std::atan(maxX);
    cone->fovY = std::atan(maxY);
}

D3DXVECTOR3 Normal(const ShadowPlane& p) {
    return {p.a, p.b, p.c};
}

} // namespace

D3DXVECTOR3 BoxCorner(const BoundingBox& box, int i) {
    return {(i & 1) ? box.maxPt.x : box.minPt.x, (i & 2) ? box.maxPt.y : box.minPt.y,
            (i & 4) ? box.maxPt.z : box.minPt.z};
}

std::vector<D3DXVECTOR3> BoxCorners(const std::vector<BoundingBox>& boxes, const D3DXMATRIX* m) {
    std::vector<D3DXVECTOR3> points;
    points.reserve(boxes.size() * 8);
    for (const BoundingBox& box : boxes) {
        for (int i = 0; i < 8; ++i) {
            D3DXVECTOR3 corner = BoxCorner(box, i);
            if (m) {
                D3DXVec3TransformCoord(&corner, &corner, m);
            }
            points.push_back(corner);
        }
    }
    return points;
}

BoundingBox BoxAroundPoints(const std::vector<D3DXVECTOR3>& points) {
    BoundingBox b{D3DXVECTOR3(1e33f, 1e33f, 1e33f), D3DXVECTOR3(-1e33f, -1e33f, -1e33f)};
    for (const D3DXVECTOR3& p : points) {
        b.minPt = {std::min(b.minPt.x, p.x), std::min(b.minPt.y, p.y), std::min(b.minPt.z, p.z)};
        b.maxPt = {std::max(b.maxPt.x, p.x), std::max(b.maxPt.y, p.y), std::max(b.maxPt.z, p.z)};
    }
    return b;
}

// Two opposite corners are enough for an axis-aligned box. Each input must be a real box: the
// inverted box that stands for nothing would stretch the result to 1e33 on all sides.
BoundingBox BoxAroundBoxes(const std::vector<BoundingBox>& boxes) {
    std::vector<D3DXVECTOR3> points;
    points.reserve(boxes.size() * 2);
    for (const BoundingBox& box : boxes) {
        points.push_back(box.minPt);
        points.push_back(box.maxPt);
    }
    return BoxAroundPoints(points);
}

// An empty list leaves the sphere as it was. The result holds every point up to rounding, but
// depends on their order and need not be the smallest sphere.
void GrowSphereAroundPoints(const std::vector<D3DXVECTOR3>& points, BoundingSphere* sphere) {
    if (points.empty()) {
        return;
    }
    sphere->centre = points[0];
    sphere->radius = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const D3DXVECTOR3 toPoint = points[i] - sphere->centre;
        const float d2 = D3DXVec3LengthSq(&toPoint);
        if (d2 > sphere->radius * sphere->radius) {
            const float d = std::sqrt(d2);
            // The new sphere spans from the old one's far side to the point. With x = 0, 4 and 8,
            // the second point gives centre 2 and radius 2; the third is 6 away, so the radius
            // becomes (2 + 6) / 2 = 4 and the centre moves to 4.
            const float grown = (sphere->radius + d) / 2.0f;
            sphere->centre += toPoint * ((grown - sphere->radius) / d);
            sphere->radius = grown;
        }
    }
}

bool RayHitsBox(const BoundingBox& box, const D3DXVECTOR3& direction, const D3DXVECTOR3& origin,
                float* t) {
    *t = 0.0f;
    for (int i = 0; i < 6; ++i) {
        const ShadowPlane plane = BoxPlane(box, i);
        const float m = PlaneValue(plane, origin);
        if (Negligible(m)) {
            return true;
        }
        // The rate at which the ray's plane value changes; near zero the ray runs parallel to the
        // face and cannot cross it.
        const float g = plane.a * direction.x + plane.b * direction.y + plane.c * direction.z;
        if (Negligible(g)) {
            continue;
        }
        // Solves m + g * t = 0, with t counted in lengths of direction. From x = -1 along (1, 0,
        // 0) towards a face at x = 0, m = -1 and g = 1 give t = 1. Negative results lie behind the
        // origin and are dropped.
        const float hit = -m / g;
        if (hit >= 0.0f && InsideOtherFaces(box, origin + direction * hit, i)) {
            *t = hit;
            return true;
        }
    }
    return false;
}

// The corners are taken untransformed because FitPoints applies m itself. Here m must not be null.
void FitConeToBoxes(const D3DXVECTOR3& direction, const D3DXVECTOR3& apex, ShadowCone* cone,
                    const std::vector<BoundingBox>& boxes, const D3DXMATRIX* m) {
    D3DXVec3Normalize(&cone->direction, &direction);
    cone->apex = apex;
    FitPoints(cone, BoxCorners(boxes, nullptr), *m);
}

void FitConeToBoxesCentred(const std::vector<BoundingBox>& boxes, ShadowCone* cone,
                           const D3DXMATRIX* m, const D3DXVECTOR3& apex) {
    cone->apex = apex;
    // Without boxes there is no centre to aim at, so a fixed direction is used; nearPlane and
    // farPlane keep their values.
    if (boxes.empty()) {
        cone->direction = D3DXVECTOR3(0, 0, -1);
        cone->fovX = 0.0f;
        cone->fovY = 0.0f;
        D3DXMatrixIdentity(&cone->view);
        return;
    }
    // The corners are transformed here because the sphere that sets the direction needs them,
    // hence the identity for FitPoints below. A null m leaves them as they are.
    const std::vector<D3DXVECTOR3> points = BoxCorners(boxes, m);
    BoundingSphere sphere;
    GrowSphereAroundPoints(points, &sphere);
    const D3DXVECTOR3 toCentre = sphere.centre - apex;
    D3DXVec3Normalize(&cone->direction, &toCentre);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    FitPoints(cone, points, identity);
}

void TransformBox(const BoundingBox& box, BoundingBox* out, const D3DXMATRIX* m) {
    // The new box encloses all eight moved corners, so a rotation can enlarge it: a square of side
    // 2 turned by 45 degrees needs a side of about 2.83. Building it in a local lets out be the
    // input box.
    BoundingBox result{{3.3e33f, 3.3e33f, 3.3e33f}, {-3.3e33f, -3.3e33f, -3.3e33f}};
    for (int i = 0; i < 8; ++i) {
        D3DXVECTOR3 p = BoxCorner(box, i);
        D3DXVec3TransformCoord(&p, &p, m);
        result.minPt = {std::min(result.minPt.x, p.x), std::min(result.minPt.y, p.y),
                        std::min(result.minPt.z, p.z)};
        result.maxPt = {std::max(result.maxPt.x, p.x), std::max(result.maxPt.y, p.y),
                        std::max(result.maxPt.z, p.z)};
    }
    *out = result;
}

ShadowFrustum::ShadowFrustum(const D3DXMATRIX* m) : planes{}, cornerIndex{}, corners{} {
    for (int i = 0; i < 6; ++i) {
        const int k = i / 2;
        const float sign = (i % 2 == 0) ? -1.0f : 1.0f;
        // For a row vector, column 3 gives w and column k gives x, y or z. Even planes mean w -
        // coordinate >= 0 and odd ones w + coordinate >= 0.
        ShadowPlane p{m->m[0][3] + sign * m->m[0][k], m->m[1][3] + sign * m->m[1][k],
                      m->m[2][3] + sign * m->m[2][k], m->m[3][3] + sign * m->m[3][k]};
        const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        // Dividing d as well keeps the plane in place and makes its value a true distance.
        planes[i] = {p.a / length, p.b / length, p.c / length, p.d / length};
        // Each bit marks a negative normal component. In BoxCorner's numbering this is the corner
        // with the smallest plane value: normal (-1, 0, 0) gives 1, a corner at the larger x.
        cornerIndex[i] =
            (planes[i].a < 0 ? 1 : 0) | (planes[i].b < 0 ? 2 : 0) | (planes[i].c < 0 ? 4 : 0);
    }
    for (int i = 0; i < 8; ++i) {
        // Each corner takes one plane from each opposing pair, chosen by the bits of i.
        const ShadowPlane& p = planes[(i & 4) ? 0 : 1];
        const ShadowPlane& q = planes[(i & 2) ? 3 : 2];
        const ShadowPlane& r = planes[(i & 1) ? 4 : 5];
        const D3DXVECTOR3 np = Normal(p), nq = Normal(q), nr = Normal(r);
        D3DXVECTOR3 qr, rp, pq;
        D3DXVec3Cross(&qr, &nq, &nr);
        D3DXVec3Cross(&rp, &nr, &np);
        D3DXVec3Cross(&pq, &np, &nq);
        const float determinant = D3DXVec3Dot(&np, &qr);
        if (!std::isnormal(determinant)) {
            continue;
        }
        // Cramer's rule for three planes. For x = 1, y = 2 and z = 3 the d values are -1, -2 and
        // -3, the cross products are the axes and the determinant is 1, giving (1, 2, 3).
        corners[i] = -(qr * p.d + rp * q.d + pq * r.d) / determinant;
    }
}

} // namespace Quorvane
