// The contact search of the swept unit sphere: faces it reaches, vertices it
// runs into and triangles it already overlaps. Edges are met only through
// their end points, so a path that grazes an edge passes.
#include "engine/world/collision/QVCollisionContacts.h"

#include <cmath>

namespace Quorvane {

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVec3Dot(&a, &b);
}

namespace {

// Slightly under 1, so that rounding does not turn a sphere resting on a face into an embedded
// one.
constexpr float kUnitRadius = 0.99999f;
constexpr float kSameDistance = 1e-5f;
// A cosine: normals within about 0.26 degrees of each other count as the same.
constexpr float kSameNormal = 0.99999f;

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    D3DXVECTOR3 out;
    D3DXVec3Cross(&out, &a, &b);
    return out;
}

float Length(const D3DXVECTOR3& a) {
    return D3DXVec3Length(&a);
}

// Notes on which side of each edge p lies; only a point with edges on both sides is outside.
// Either winding works, but the polygon must be convex and p in its plane. The edge is not
// normalised, so tolerance is a distance times the edge's length.
bool InsidePolygon(const QVPrimitive& polygon, const D3DXVECTOR3& p, float tolerance) {
    const D3DXVECTOR3& n = polygon.plane.Unit();
    const size_t count = polygon.vertices.size();
    bool ahead = false;
    bool behind = false;
    for (size_t i = 0; i < count; ++i) {
        const D3DXVECTOR3& a = polygon.vertices[i].position;
        const D3DXVECTOR3& b = polygon.vertices[(i + 1) % count].position;
        const float s = Dot(Cross(b - a, n), p - a);
        ahead = ahead || s > tolerance;
        behind = behind || s < -tolerance;
    }
    return !(ahead && behind);
}

// The nearest point of the polygon's boundary; at a vertex, its index.
struct BoundaryPoint {
    D3DXVECTOR3 point;
    int32_t vertex = -1; // -1 inside an edge
};

BoundaryPoint NearestBoundaryPoint(const QVPrimitive& polygon, const D3DXVECTOR3& p) {
    const int32_t count = static_cast<int32_t>(polygon.vertices.size());
    BoundaryPoint best;
    float bestDistance = 0.0f;
    for (int32_t k = 0; k < count; ++k) {
        // Edge k runs from the corner before k to k, so a triangle starts with the edge from 2 to
        // 0.
        const int32_t i = (k + count - 1) % count;
        const int32_t j = k;
        const D3DXVECTOR3& a = polygon.vertices[static_cast<size_t>(i)].position;
        const D3DXVECTOR3& b = polygon.vertices[static_cast<size_t>(j)].position;
        const D3DXVECTOR3 edge = b - a;
        const float lengthSq = Dot(edge, edge);
        const float t = lengthSq > 0.0f ? Dot(p - a, edge) / lengthSq : 0.0f;
        BoundaryPoint here;
        here.point = t <= 0.0f ? a : t >= 1.0f ? b : a + edge * t;
        here.vertex = t <= 0.0f ? i : t >= 1.0f ? j : -1;
        const float distance = Length(here.point - p);
        if (k == 0 || distance < bestDistance) {
            best = here;
            bestDistance = distance;
        }
    }
    return best;
}

// The first distance along `direction` (unit) from `from` to the unit sphere
// at c, or false when the line misses it.
bool HitUnitSphere(const D3DXVECTOR3& from, const D3DXVECTOR3& direction, const D3DXVECTOR3& c,
                   float* t) {
    // Takes the smaller root of t^2 + 2bt + (m.m - 1) = 0: with m (3, 0, 0) and direction (-1, 0,
    // 0), b is -3, disc is 1 and t is 2.
    const D3DXVECTOR3 m = from - c;
    const float b = Dot(direction, m);
    const float disc = b * b - (Dot(m, m) - 1.0f);
    if (disc < 0.0f) {
        return false;
    }
    *t = -b - std::sqrt(disc);
    return true;
}

bool VertexContact(const QVPrimitive& collider, const BoundaryPoint& x, const D3DXVECTOR3& c,
                   const D3DXVECTOR3& v, const D3DXVECTOR3& u, QVContact* contact) {
    float t = 0.0f;
    // Sends the vertex backwards against the move to the sphere where it stands; the distance
    // found is how far the sphere travels until it touches the vertex.
    if (!HitUnitSphere(x.point, -u, c, &t)) {
        return false;
    }
    const D3DXVECTOR3 n = c + u * t - x.point;
    if (Dot(c - x.point, v) > 0.0f || Dot(n, collider.plane.direction) < 0.0f) {
        return false;
    }
    const QVRay3 plane(x.point, n);
    const size_t count = collider.vertices.size();
    const size_t k = static_cast<size_t>(x.vertex);
    // A neighbouring corner in front of the tangent plane means that the edge to it enters the
    // sphere, so the vertex is not the first point touched.
    if (plane.Distance(collider.vertices[(k + count - 1) % count].position) > 0.0f ||
        plane.Distance(collider.vertices[(k + 1) % count].position) > 0.0f) {
        return false;
    }
    *contact = QVContact{&collider, plane, t, QV_CONTACT_VERTEX};
    return true;
}

// A face or vertex contact of the collider, or an embedded one; false when
// there is none.
bool Contact(const QVPrimitive& collider, const D3DXVECTOR3& c, const D3DXVECTOR3& v,
             const D3DXVECTOR3& u, QVContact* contact) {
    const QVRay3& plane = collider.plane;
    const D3DXVECTOR3& n = plane.Unit();
    const float d = plane.Distance(c);
    const float approach = Dot(n, u);
    // Faces stop the sphere from their front only. A triangle without area also ends here, since
    // its zero normal makes d 0, and so does a move parallel to the plane, which would divide by
    // zero below.
    if (!(d > 0.0f) || approach == 0.0f) {
        return false;
    }
    // The point of the sphere that reaches the plane first. With d 3 and a head-on move, approach
    // is -1 and t is 2.
    const D3DXVECTOR3 s = c - n;
    const float t = -(Dot(n, s) + plane.Constant()) / approach;
    if (d <= kUnitRadius) {
        const D3DXVECTOR3 p = c - n * d;
        const D3DXVECTOR3 nearest =
            InsidePolygon(collider, p, 0.0f) ? p : NearestBoundaryPoint(collider, p).point;
        // Measured from the centre to the nearest point of the triangle; 0.4 gives a contact
        // distance of -0.6. Embedded contacts return here, without the length and direction tests
        // at the end.
        const float depth = Length(nearest - c);
        if (depth <= kUnitRadius) {
            *contact = QVContact{&collider, QVRay3(nearest, c - nearest), depth - 1.0f,
                                 QV_CONTACT_EMBEDDED};
            return true;
        }
    }
    const D3DXVECTOR3 hit = s + u * t;
    bool found = false;
    if (InsidePolygon(collider, hit, 1e-5f)) {
        // Lets a head-on move still find the face when d lies between kUnitRadius and 1, where t
        // is slightly negative.
        found = t >= -2e-5f;
        *contact = QVContact{&collider, plane, t, QV_CONTACT_FACE};
    } else {
        const BoundaryPoint x = NearestBoundaryPoint(collider, hit);
        found = x.vertex >= 0 && VertexContact(collider, x, c, v, u, contact);
    }
    return found && contact->distance <= Length(v) && Dot(u, contact->plane.Unit()) < 0.0f;
}

void Record(std::vector<QVContact>& list, const QVContact& contact) {
    if (!list.empty()) {
        // The list holds contacts about as far as its first. With that at 2.0, one at 2.5 is
        // dropped, one at 1.5 replaces the list and one at 2.000005 joins it if its normal is new.
        const float gap = contact.distance - list.front().distance;
        if (std::fabs(gap) > kSameDistance) {
            if (gap > 0.0f) {
                return;
            }
            list.clear();
        } else {
            for (const QVContact& listed : list) {
                // Two triangles of one flat surface thus give a single contact, and SlidePosition
                // slides on a plane instead of looking for a crease.
                if (Dot(contact.plane.Unit(), listed.plane.Unit()) > kSameNormal) {
                    return;
                }
            }
        }
    }
    list.push_back(contact);
}

bool Ignored(const QVPrimitive* collider) {
    for (const QVPrimitive* ignored : IgnoredColliders()) {
        if (ignored == collider) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<QVPrimitive>& Colliders() {
    static std::vector<QVPrimitive> colliders;
    return colliders;
}

// Holds addresses of elements of Colliders(), so adding to or clearing that list can leave them
// stale.
std::vector<const QVPrimitive*>& IgnoredColliders() {
    static std::vector<const QVPrimitive*> ignored;
    return ignored;
}

std::vector<QVContact> FindContacts(const D3DXVECTOR3& c, const D3DXVECTOR3& v) {
    const D3DXVECTOR3 u = v / Length(v);
    std::vector<QVContact> contacts;
    for (const QVPrimitive& collider : Colliders()) {
        QVContact contact;
        if (!Ignored(&collider) && Contact(collider, c, v, u, &contact)) {
            Record(contacts, contact);
        }
    }
    return contacts;
}

} // namespace Quorvane
