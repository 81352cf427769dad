/*
 * Classifies bounding volumes against the six planes, leaving as soon as one plane settles the
 * answer.
 */
#include "engine/scene/QVFrustum.h"

#include <cmath>

namespace Quorvane {

int32_t QVFrustum::ContainsBoundingSphere(const QVBoundingSphere& sphere) const {
    for (const QVPlane& plane : planes) {
        const float dist = plane.DistanceFromPoint4(sphere.centre);
        // With radius 2, a distance of -3 is outside, -1 is intersecting, and 5 goes on to the
        // next plane.
        if (dist < -sphere.radius) {
            return QV_OUTSIDE;
        }
        if (std::fabs(dist) < sphere.radius) {
            return QV_INTERSECTING;
        }
    }
    return QV_INSIDE;
}

int32_t QVFrustum::ContainsBoundingBox(const QVBoundingBox& box) const {
    int32_t insideAll = 0;
    for (const QVPlane& plane : planes) {
        int32_t inside = 0;
        for (const D3DXVECTOR4& corner : box.transformedCorners) {
            if (plane.DistanceFromPoint4(corner) >= 0.0f) {
                ++inside;
            }
        }
        if (inside == 0) {
            return QV_OUTSIDE;
        }
        insideAll += inside;
    }
    // Six planes times eight corners is 48, so 47 corners in front already means intersecting.
    return insideAll == kPlanes * kBoxCorners ? QV_INSIDE : QV_INTERSECTING;
}

} // namespace Quorvane
