/*
 * Builds a plane from three points, scales planes to unit normals and measures on which side a
 * point lies. The constructor and the distance methods use opposite signs of d: for a plane at y =
 * 5 with its normal up, the constructor stores d = 5, while the distance methods read that plane
 * from d = -5.
 */
#include "engine/world/collision/QVPlane.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {

// The normal is (p2 - p1) x (p3 - p1), so swapping two points turns it round.
QVPlane::QVPlane(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3) {
    D3DXVECTOR3 e1 = p2 - p1;
    D3DXVECTOR3 e2 = p3 - p1;
    const float l1 = D3DXVec3Length(&e1);
    const float l2 = D3DXVec3Length(&e2);
    if (l1 == 0.0f || l2 == 0.0f) {
        return;
    }
    // Both edges scaled alike keeps the cross product away from underflow.
    const float longest = std::max(l1, l2);
    e1 = e1 / longest;
    e2 = e2 / longest;
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &e1, &e2);
    const float length = D3DXVec3Length(&n);
    if (length == 0.0f) {
        return;
    }
    n = n / length;
    a = n.x;
    b = n.y;
    c = n.z;
    d = D3DXVec3Dot(&n, &p1);
}

void QVPlane::Normalize() {
    const float length = std::sqrt(a * a + b * b + c * c);
    if (length == 0.0f) {
        a = b = c = d = 0.0f;
        return;
    }
    // Scaling d along with the normal keeps the same plane: (0, 2, 0, 10) becomes (0, 1, 0, 5).
    a /= length;
    b /= length;
    c /= length;
    d /= length;
}

float QVPlane::DistanceFromPoint(const D3DXVECTOR3& p) const {
    return a * p.x + b * p.y + c * p.z + d;
}

float QVPlane::DistanceFromPoint4(const D3DXVECTOR4& p) const {
    return DistanceFromPoint(D3DXVECTOR3(p.x, p.y, p.z));
}

QVHalfspace QVPlane::ClassifyPoint(const D3DXVECTOR4& p) const {
    const float distance = DistanceFromPoint4(p);
    if (distance < 0.0f) {
        return QV_NEGATIVE_SIDE;
    }
    return distance > 0.0f ? QV_POSITIVE_SIDE : QV_ON_PLANE;
}

} // namespace Quorvane
