/*
 * Turns the faces of a mesh segment into the distinct planes that the ray's polytope test walks.
 * CreatePolytope makes a plane from each face's transformed corners and adds it when
 * FindPlaneInList knows no match, so the 12 triangles of a cube give 6 planes. The planes keep the
 * order of the faces they came from.
 */
#include "engine/world/collision/QVPolytope.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVObject.h"
#include "engine/world/collision/QVRay.h"

#include <cmath>

namespace Quorvane {
namespace {

// Planes this close in every component count as one.
constexpr float kSamePlane = 0.001f;

bool Close(float x, float y) {
    return std::fabs(x - y) <= kSamePlane;
}

bool HasPositions(const QV_FACE& face) {
    for (const QV_VERTEX* corner : face.corners) {
        if (!corner || !corner->data) {
            return false;
        }
    }
    return true;
}

} // namespace

int32_t QVPolytope::FindPlaneInList(const QVPlane* plane) const {
    for (const auto& p : planes) {
        // The sign counts: planes facing opposite ways, such as (0, 1, 0) with d = 5 and (0, -1,
        // 0) with d = -5, both stay in the list.
        if (Close(p->d, plane->d) && Close(p->a, plane->a) && Close(p->b, plane->b) &&
            Close(p->c, plane->c)) {
            return 1;
        }
    }
    return -1;
}

// The polytope belongs with the collision primitives; the object only names it.
std::unique_ptr<QVPolytope> QVObject::CreatePolytope(int32_t segmentIndex) const {
    const QVSegment* segment = GetSegment(segmentIndex);
    if (!segment) {
        QV.LogMessage(QV_LOG_ERROR, "CreatePolytope: no segment %d", segmentIndex);
        return nullptr;
    }
    auto polytope = std::make_unique<QVPolytope>();
    // A segment without a face array gives an empty polytope, not null.
    for (int32_t f = 0; segment->faces && f < segment->faceCount; ++f) {
        const QV_FACE& face = segment->faces[f];
        if (!HasPositions(face)) {
            continue;
        }
        auto plane = std::make_unique<QVPlane>(TransformedPosition(face.corners[0]),
                                               TransformedPosition(face.corners[1]),
                                               TransformedPosition(face.corners[2]));
        if (polytope->FindPlaneInList(plane.get()) < 0) {
            polytope->planes.push_back(std::move(plane));
        }
    }
    return polytope;
}

} // namespace Quorvane
