// The engine-wide collider and ignore lists of the swept-sphere collision and
// the contact search over them, in ellipsoid space (a unit sphere).
#pragma once

#include "engine/world/collision/QVCollisionPrimitive.h"

#include <cstdint>
#include <vector>

namespace Quorvane {

enum QVContactKind : int32_t {
    QV_CONTACT_FACE = 1,
    QV_CONTACT_VERTEX = 3,
    QV_CONTACT_EMBEDDED = 4,
};

struct QVContact {
    const QVPrimitive* collider = nullptr;
    // A point and a normal pointing from the obstacle toward the sphere.
    QVRay3 plane;
    // Along the movement; negative when the sphere is embedded.
    float distance = 0.0f;
    int32_t kind = 0;
};

// Triangles gathered for the next queries; they live until ClearColliders.
std::vector<QVPrimitive>& Colliders();
// Colliders the next contact search skips.
std::vector<const QVPrimitive*>& IgnoredColliders();

// The nearest contacts with distinct normals of the unit sphere at c moving
// by v (not zero) against the colliders not ignored.
std::vector<QVContact> FindContacts(const D3DXVECTOR3& c, const D3DXVECTOR3& v);

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

} // namespace Quorvane
