// Gathering mesh triangles near a move and the trace and slide through them.
#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"
#include "engine/world/collision/QVCollision.h"
#include "engine/world/collision/QVCollisionContacts.h"
#include "engine/world/collision/QVOctTree.h"

#include <cmath>

namespace Quorvane {
namespace {

constexpr int32_t kSlidePasses = 8;
constexpr float kStillSpeed = 1e-5f;

D3DXVECTOR3 Divide(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.x / b.x, a.y / b.y, a.z / b.z);
}

D3DXVECTOR3 Multiply(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.x * b.x, a.y * b.y, a.z * b.z);
}

D3DXVECTOR3 Unit(const D3DXVECTOR3& a) {
    const float length = D3DXVec3Length(&a);
    return length > 0.0f ? a / length : a;
}

D3DXMATRIX WorldMatrix(const QVEntity* entity) {
    const QVTransformation& t = entity->transform;
    return matrix::Scaling(t.scale.x, t.scale.y, t.scale.z) * t.rotationMatrix *
           scene::Translation(t.position);
}

// The velocity along the crease of the two nearest contacts.
D3DXVECTOR3 AlongCrease(const std::vector<QVContact>& contacts, const D3DXVECTOR3& v) {
    const D3DXVECTOR3 u = Unit(v);
    size_t first = 0;
    size_t second = 0;
    // 2 is above the dot product of two unit vectors, so the first contact replaces it. The lowest
    // values belong to the contacts that oppose the move most directly.
    float firstDot = 2.0f;
    float secondDot = 2.0f;
    for (size_t i = 0; i < contacts.size(); ++i) {
        const float dot = Dot(u, contacts[i].plane.Unit());
        if (dot < firstDot) {
            firstDot = dot;
            first = i;
        }
    }
    for (size_t i = 0; i < contacts.size(); ++i) {
        const float dot = Dot(u, contacts[i].plane.Unit());
        if (i != first && dot < secondDot) {
            secondDot = dot;
            second = i;
        }
    }
    D3DXVECTOR3 w;
    D3DXVec3Cross(&w, &contacts[first].plane.Unit(), &contacts[second].plane.Unit());
    // Weights the velocity by the crease's direction, then restores its length and scales it by
    // how well both agree. With v (3, 0, 4) and a crease along z, this gives (0, 0, 4), then (0,
    // 0, 5), and returns (0, 0, 4) because the final dot product is 0.8.
    D3DXVECTOR3 along(std::fabs(w.x) * v.x, std::fabs(w.y) * v.y, std::fabs(w.z) * v.z);
    const float length = D3DXVec3Length(&along);
    if (length > 0.0f) {
        along *= D3DXVec3Length(&v) / length;
    }
    // The next search skips both, so it does not stop again at the crease the body now follows.
    IgnoredColliders().push_back(contacts[first].collider);
    IgnoredColliders().push_back(contacts[second].collider);
    return along * Dot(u, Unit(along));
}

} // namespace

void QVCollision::SetCollisionEllipse(D3DXVECTOR3 r) {
    radii.x = r.x > 0.001f ? r.x : 1.0f;
    radii.y = r.y > 0.001f ? r.y : 1.0f;
    radii.z = r.z > 0.001f ? r.z : 1.0f;
}

void QVCollision::ClearColliders() {
    IgnoredColliders().clear();
    Colliders().clear();
}

void QVCollision::AddEntityToColliders(const QVEntity* entity, const D3DXVECTOR3* position,
                                       const D3DXVECTOR3* delta) {
    const QV_COLLISION_DATA* data =
        entity && entity->object ? entity->object->collisionData : nullptr;
    if (!data || !data->tree || !data->object) {
        return;
    }
    const D3DXMATRIX world = WorldMatrix(entity);
    D3DXMATRIX inverse;
    if (!matrix::Inverse(world, inverse)) {
        return;
    }
    D3DXVECTOR3 a;
    D3DXVECTOR3 b;
    const D3DXVECTOR3 end = *position + *delta;
    D3DXVec3TransformCoord(&a, position, &inverse);
    D3DXVec3TransformCoord(&b, &end, &inverse);
    const D3DXVECTOR3 path = b - a;
    // The search box is centred on the start, in the mesh's own space: a path of length 3 reaches
    // 6 each way plus the radii, so the end lies inside whatever the direction.
    const float reach = 2.0f * D3DXVec3Length(&path);
    const D3DXVECTOR3 lo = a - D3DXVECTOR3(reach, reach, reach) - radii;
    const D3DXVECTOR3 hi = a + D3DXVECTOR3(reach, reach, reach) + radii;
    data->tree->GetNearNodes(&lo, &hi);
    QV_COLLISION_OBJECT* soup = data->object;
    for (int32_t i = 0; i < nearNodeCount; ++i) {
        const QVOctTree* node = nearNodes[i];
        for (int32_t f = 0; f < node->faceCount; ++f) {
            // A face listed by several nodes is marked once and so added once.
            soup->marks[node->Faces()[f]] = 1;
        }
    }
    const D3DXMATRIX toSphere =
        world * matrix::Scaling(1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z);
    for (int32_t f = 0; f < soup->faceCount; ++f) {
        if (!soup->marks[f]) {
            continue;
        }
        // The marks belong to the mesh's data and outlive this call, so they are reset for the
        // next one.
        soup->marks[f] = 0;
        D3DXVECTOR3 corners[3];
        for (int32_t k = 0; k < 3; ++k) {
            const float* v = soup->vertices[soup->faces[f][k]];
            const D3DXVECTOR3 local(v[0], v[1], v[2]);
            D3DXVec3TransformCoord(&corners[k], &local, &toSphere);
        }
        // Growing the list can move its elements, which is why SlidePosition and TraceCheck empty
        // the ignore list before they search.
        Colliders().emplace_back(corners[0], corners[1], corners[2]);
    }
}

long QVCollision::SlidePosition(D3DXVECTOR3* position, D3DXVECTOR3* velocity) {
    bool touched = false;
    D3DXVECTOR3 returned(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 p = Divide(*position, radii);
    D3DXVECTOR3 v = Divide(*velocity, radii);
    const D3DXVECTOR3 start = v;
    IgnoredColliders().clear();
    for (int32_t pass = 0; pass < kSlidePasses; ++pass) {
        // A starting velocity this small does not move the body and comes back as zero, because
        // returned is not set yet.
        if ((v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) || D3DXVec3Length(&v) <= kStillSpeed) {
            break;
        }
        returned = v;
        const std::vector<QVContact> contacts = FindContacts(p, v);
        // Ignoring lasts for one search: the list is emptied here before this pass adds the
        // colliders the next one skips.
        IgnoredColliders().clear();
        if (contacts.empty()) {
            p += v;
            break;
        }
        const QVContact& first = contacts.front();
        if (first.kind == QV_CONTACT_EMBEDDED) {
            // The distance is negative, so this pushes outward: -0.6 moves the centre 0.66 along
            // the normal, a tenth more than needed to clear the contact point. The velocity stays
            // as it is for the next pass.
            p -= first.plane.Unit() * first.distance * 1.1f;
            // A normal within about 37 degrees of straight up, measured in ellipsoid space, counts
            // as being held.
            touched = touched || first.plane.Unit().y > 0.8f;
            continue;
        }
        p += Unit(v) * first.distance;
        touched = true;
        if (contacts.size() == 1) {
            // The difference of the two projections is v without its part along the normal: (1,
            // -1, 0) on a floor becomes (1, 0, 0).
            v = first.plane.Project(p + v) - first.plane.Project(p);
            IgnoredColliders().push_back(first.collider);
        } else {
            v = AlongCrease(contacts, v);
        }
        // A deflection that turns against the first velocity ends the move, so the body does not
        // swing back and forth in a corner.
        if (Dot(v, start) < 0.0f) {
            v = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        }
        returned = v;
    }
    *position = Multiply(p, radii);
    *velocity = Multiply(returned, radii);
    return touched ? 1 : 0;
}

long QVCollision::TraceCheck(D3DXVECTOR3* position, D3DXVECTOR3* velocity, D3DXVECTOR3* normal) {
    D3DXVECTOR3 p = Divide(*position, radii);
    const D3DXVECTOR3 v = Divide(*velocity, radii);
    IgnoredColliders().clear();
    long hit = 0;
    D3DXVECTOR3 end = p + v;
    *normal = *velocity;
    const float length = D3DXVec3Length(&v);
    if (length > 0.0f) {
        const std::vector<QVContact> contacts = FindContacts(p, v);
        // A contact exactly at the end of the move is no hit. An embedded one has a negative
        // distance and so counts, which puts the end behind the start along the path.
        if (!contacts.empty() && length > contacts.front().distance) {
            end = p + Unit(v) * contacts.front().distance;
            *normal = contacts.front().plane.Unit();
            hit = 1;
        }
    }
    IgnoredColliders().clear();
    *position = Multiply(end, radii);
    return hit;
}

} // namespace Quorvane
