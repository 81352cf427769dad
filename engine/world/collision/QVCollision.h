// The engine's collision tests between boxes and bounding radii, and the
// hub's swept-ellipsoid collision against mesh triangles. The radius tests
// compare each axis with the sum of the radii: boxes, not spheres, which is
// cheap and errs on the side of a contact. The sweep divides every
// coordinate by the ellipsoid's radius on its axis, so that the body becomes
// a unit sphere, then traces or slides it through the gathered triangles.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVBoxExtent;
class QVEntity;
class QVOctTree;
class QVSegment;

// Leaves the near-node search lists; the array has room for more.
inline constexpr int32_t kNearNodeLimit = 256;
inline constexpr int32_t kNearNodeSlots = 1024;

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

    // Stores the radii, each one not above 0.001 taken as 1.
    void SetCollisionEllipse(D3DXVECTOR3 radii);
    void ClearColliders();
    // Adds the triangles of the entity's mesh near the move from position by
    // delta, in ellipsoid space; nothing without collision data.
    void AddEntityToColliders(const QVEntity* entity, const D3DXVECTOR3* position,
                              const D3DXVECTOR3* delta);
    // Moves and deflects along what it meets, at most 8 times; writes the
    // place reached and the velocity left. 1 when it touched something that
    // holds it (a face or vertex, or an upward push out), else 0.
    long SlidePosition(D3DXVECTOR3* position, D3DXVECTOR3* velocity);
    // Moves to the first contact: 1 with the contact's normal (ellipsoid
    // space), else 0 with the whole move made and the velocity as normal.
    long TraceCheck(D3DXVECTOR3* position, D3DXVECTOR3* velocity, D3DXVECTOR3* normal);

    D3DXVECTOR3 radii{1.0f, 1.0f, 1.0f};
    // Oct-tree build limits.
    int32_t minimumFaces = 0;
    float minimumSize = 0.0f;
    const QVOctTree* nearNodes[kNearNodeSlots] = {};
    int32_t nearNodeCount = 0;
};

} // namespace Quorvane
