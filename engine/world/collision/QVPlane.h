// A plane as four floats: the normal (a, b, c) and the distance d. The ray
// tests read it as n · p = d, the frustum and the distance queries as
// n · p + d = 0.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

// The side of a plane a point lies on.
enum QVHalfspace : int32_t {
    QV_NEGATIVE_SIDE = -1,
    QV_ON_PLANE = 0,
    QV_POSITIVE_SIDE = 1,
};

class QVPlane {
public:
    QVPlane() = default;
    // The plane through three points with n · p = d; left zero when two of
    // the points coincide, and with a zero normal when they lie on a line.
    QVPlane(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3);

    // Divides all four by the normal's length; a zero normal zeroes the plane.
    void Normalize();
    // n · p + d: a distance when the normal has unit length.
    float DistanceFromPoint(const D3DXVECTOR3& p) const;
    // The same for the first three components of p.
    float DistanceFromPoint4(const D3DXVECTOR4& p) const;
    // The sign of DistanceFromPoint4.
    QVHalfspace ClassifyPoint(const D3DXVECTOR4& p) const;

    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
};

} // namespace Quorvane
