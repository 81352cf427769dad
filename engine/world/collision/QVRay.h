// A ray for picking and collision: an origin, an end, the unit direction
// between them and the length. Parameters t along it are distances from the
// origin, 0 at the origin and the length at the end.
#pragma once

#include "engine/core/QVVertex.h"
#include "engine/world/collision/QVPlane.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVBox;
class QVPolytope;

// The result codes of the half-space, box and polytope tests, a bit set.
enum QVRayContact : int32_t {
    QV_RAY_MISSES = 0,
    QV_RAY_CROSSES = 1, // the segment meets the volume's boundary
    QV_RAY_ORIGIN_INSIDE = 2,
    QV_RAY_END_INSIDE = 4,
    QV_RAY_WHOLLY_INSIDE = 15, // both points inside, no crossing
};

// The camera-space position of a transformed vertex: what the triangle and
// polytope tests read.
inline D3DXVECTOR3 TransformedPosition(const QV_VERTEX* vertex) {
    const QV_VERTEX_DATA* d = vertex->data;
    return D3DXVECTOR3(d->cameraX, d->cameraY, d->cameraZ);
}

class QVRay {
public:
    // 0 when the two points coincide: origin and end are set, the direction
    // is zero and the length is left as it was.
    int32_t FromPoints(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
    // From the eye through the pixel (x, y) of the active viewport, in the
    // camera space of the software pipeline; a zero ray without a viewport.
    void FromScreenCoordinates(long x, long y);
    // Ends out's ray at t along this one; out may be this ray, any other
    // takes this ray's origin and direction too.
    void Clip(QVRay* out, float t) const;
    // 1 when the plane (n · p = d) is met between the origin and the end;
    // t is written whenever the ray is not parallel to the plane.
    int32_t IntersectsPlane(const QVPlane& plane, float* t) const;
    // The half-space n · p <= d. A QVRayContact code: 3 or 5 with t where
    // the ray crosses the plane, 15 with t = length when both points are
    // inside, 0 when both are outside.
    int32_t IntersectsHalfSpace(const QVPlane* plane, float* t) const;
    // A QVRayContact code with t the distance at which the ray enters the
    // box (0 from inside); 0 when the segment misses the box.
    int32_t IntersectsBox(const QVBox& box, float* t) const;
    // A QVRayContact code for the convex polytope, with t the distance of
    // the first contact with its boundary (the length when both points are
    // inside). Bit k of enteringPlanes (k capped at 31) marks plane k as one
    // the ray enters through.
    int32_t IntersectsPolytope(const QVPolytope* polytope, float* t, int32_t* enteringPlanes) const;
    // The triangle of the three vertices' camera-space positions; 1 on a hit
    // with the distance in t, 0 otherwise (also for a triangle without area).
    int32_t IntersectsTriangle(const QV_VERTEX* v1, const QV_VERTEX* v2, const QV_VERTEX* v3,
                               float* t) const;
    // 1 with the distance of the first crossing of the sphere ahead of the
    // origin (the exit when the origin is inside); the length is not used.
    int32_t IntersectsSphere(D3DXVECTOR3 centre, float radius, float* t) const;

    D3DXVECTOR3 origin;
    D3DXVECTOR3 end;
    D3DXVECTOR3 direction;
    float length = 0.0f;
};

} // namespace Quorvane
