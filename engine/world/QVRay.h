// A ray for picking: an origin, an end, the unit direction between them and
// the length. Parameters t along it are distances from the origin.
#pragma once

#include "engine/core/QVVertex.h"
#include "engine/world/QVPlane.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVRay {
public:
    // 0 when the two points coincide (the ray is then left as it was).
    int32_t FromPoints(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
    // From the eye through the pixel (x, y) of the active viewport, in the
    // camera space of the software pipeline; a zero ray without a viewport.
    void FromScreenCoordinates(long x, long y);
    // 1 when the plane (n · p = d) is met between the origin and the end;
    // t is written whenever the ray is not parallel to the plane.
    int32_t IntersectsPlane(const QVPlane& plane, float* t) const;
    // The triangle of the three vertices' camera-space positions; 1 on a hit
    // with the distance in t, 0 otherwise (also for a triangle without area).
    int32_t IntersectsTriangle(const QV_VERTEX* v1, const QV_VERTEX* v2, const QV_VERTEX* v3,
                               float* t) const;

    D3DXVECTOR3 origin;
    D3DXVECTOR3 end;
    D3DXVECTOR3 direction;
    float length = 0.0f;
};

} // namespace Quorvane
