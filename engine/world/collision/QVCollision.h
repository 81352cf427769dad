// The engine's collision tests between boxes and bounding radii. The radius
// tests compare each axis with the sum of the radii: boxes, not spheres,
// which is cheap and errs on the side of a contact.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

namespace Quorvane {

class QVBoxExtent;
class QVEntity;
class QVSegment;

class QVCollision {
public:
    // True when the boxes overlap on every axis (touching is apart).
    static bool BoxesOverlap(const QVBoxExtent* a, const QVBoxExtent* b);
    // The smallest box holding both; out may be one of them.
    static void MergeBoxes(const QVBoxExtent* a, const QVBoxExtent* b, QVBoxExtent* out);
    // The segments' bounding centres within the sum of their radii.
    static bool SegmentCollideRadius(const QVSegment* s1, const QVSegment* s2);
    // The entities' positions within the sum of their objects' radii (an
    // entity without an object has none).
    static bool EntityCollideRadius(const QVEntity* e1, const QVEntity* e2);
    // The point within the entity's object radius plus the given radius.
    static bool SphereInEntity(const QVEntity* entity, D3DXVECTOR3 centre, float radius);
};

} // namespace Quorvane
