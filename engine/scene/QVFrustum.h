// The six clip planes of a camera's view (left, right, top, bottom, near,
// far), each with its inner side where a·x + b·y + c·z + d ≥ 0, and the tests
// of bounding volumes against them.
#pragma once

#include "engine/scene/QVBoundingBox.h"
#include "engine/world/collision/QVPlane.h"

#include <cstdint>

namespace Quorvane {

enum QVFrustumPlane : int32_t {
    QV_FRUSTUM_LEFT = 0,
    QV_FRUSTUM_RIGHT = 1,
    QV_FRUSTUM_TOP = 2,
    QV_FRUSTUM_BOTTOM = 3,
    QV_FRUSTUM_NEAR = 4,
    QV_FRUSTUM_FAR = 5,
};

// The results of the containment tests.
enum QVContainment : int32_t {
    QV_OUTSIDE = 0,
    QV_INSIDE = 1,
    QV_INTERSECTING = 2,
};

class QVFrustum {
public:
    static constexpr int32_t kPlanes = 6;

    // Stops at the first plane that the sphere lies behind (outside) or
    // crosses (intersecting); inside when no plane does either. Distances
    // are true distances only for normalised planes.
    int32_t ContainsBoundingSphere(const QVBoundingSphere& sphere) const;
    // By the box's transformed corners: outside when all eight are behind one
    // plane, inside when all are in front of every plane.
    int32_t ContainsBoundingBox(const QVBoundingBox& box) const;

    QVPlane planes[kPlanes];
};

} // namespace Quorvane
