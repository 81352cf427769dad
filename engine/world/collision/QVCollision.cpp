/*
 * Answers overlap questions for boxes, segments and entities by comparing one axis at a time, and
 * merges boxes the same way. The three radius tests share one helper and differ in the centres and
 * radii they feed it. Nothing is stored between calls.
 */
#include "engine/world/collision/QVCollision.h"

#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/collision/QVBox.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// With reach 1, an offset of (0.9, 0.9, 0.9) passes although the points are about 1.56 apart.
bool WithinOnEveryAxis(const D3DXVECTOR3& p, const D3DXVECTOR3& q, float reach) {
    return std::fabs(p.x - q.x) <= reach && std::fabs(p.y - q.y) <= reach &&
           std::fabs(p.z - q.z) <= reach;
}

D3DXVECTOR3 Centre(const QVSegment* segment) {
    const D3DXVECTOR4& c = segment->boundingSphere.centre;
    return D3DXVECTOR3(c.x, c.y, c.z);
}

float Radius(const QVEntity* entity) {
    return entity->object ? entity->object->boundingSphere.radius : 0.0f;
}

// One axis of MergeBoxes.
void Merge(float ac, float ah, float bc, float bh, float* centre, float* half) {
    // Centres 0 and 3 with half sizes of 1 span -1 to 4, giving half 2.5 and centre 1.5.
    const float lo = std::min(ac - ah, bc - bh);
    const float hi = std::max(ac + ah, bc + bh);
    *half = (hi - lo) * 0.5f;
    *centre = lo + *half;
}

} // namespace

bool QVCollision::BoxesOverlap(const QVBoxExtent* a, const QVBoxExtent* b) {
    return std::fabs(a->centre.x - b->centre.x) < a->half.x + b->half.x &&
           std::fabs(a->centre.y - b->centre.y) < a->half.y + b->half.y &&
           std::fabs(a->centre.z - b->centre.z) < a->half.z + b->half.z;
}

void QVCollision::MergeBoxes(const QVBoxExtent* a, const QVBoxExtent* b, QVBoxExtent* out) {
    // Collected in a local so that, when out is a or b, the later axes still read the old values.
    QVBoxExtent merged;
    Merge(a->centre.x, a->half.x, b->centre.x, b->half.x, &merged.centre.x, &merged.half.x);
    Merge(a->centre.y, a->half.y, b->centre.y, b->half.y, &merged.centre.y, &merged.half.y);
    Merge(a->centre.z, a->half.z, b->centre.z, b->half.z, &merged.centre.z, &merged.half.z);
    *out = merged;
}

bool QVCollision::SegmentCollideRadius(const QVSegment* s1, const QVSegment* s2) {
    return WithinOnEveryAxis(Centre(s1), Centre(s2),
                             s1->boundingSphere.radius + s2->boundingSphere.radius);
}

bool QVCollision::EntityCollideRadius(const QVEntity* e1, const QVEntity* e2) {
    // The entity's position stands in for the centre; the centre of the object's own sphere plays
    // no part.
    return WithinOnEveryAxis(e1->transform.position, e2->transform.position, Radius(e1) + Radius(e2));
}

bool QVCollision::SphereInEntity(const QVEntity* entity, D3DXVECTOR3 centre, float radius) {
    return WithinOnEveryAxis(entity->transform.position, centre, Radius(entity) + radius);
}

} // namespace Quorvane
