// A convex volume as the list of its bounding planes (n · p = d, inside
// where n · p <= d), which the ray's polytope test walks in order.
#pragma once

#include "engine/world/collision/QVPlane.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane {

class QVPolytope {
public:
    int32_t GetNumPlanes() const { return static_cast<int32_t>(planes.size()); }
    // 1 when a plane of the list matches this one within 0.001 in every
    // component, -1 otherwise.
    int32_t FindPlaneInList(const QVPlane* plane) const;

    std::vector<std::unique_ptr<QVPlane>> planes;
};

} // namespace Quorvane
