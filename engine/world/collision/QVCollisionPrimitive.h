// The geometry of the swept-sphere collision: a ray that doubles as a plane
// (a point and a normal of any length, with its unit direction, length and
// plane constant worked out on first use) and a convex polygon with its
// plane. Only the three-dimensional float forms are used.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <vector>

namespace Quorvane {

template <int N, typename T> class ray;
template <int N, typename T> class primitive;

template <> class ray<3, float> {
public:
    ray() = default;
    ray(const D3DXVECTOR3& from, const D3DXVECTOR3& along) : origin(from), direction(along) {}
    virtual ~ray() = default;
    ray(const ray&) = default;
    ray& operator=(const ray&) = default;

    // Zero for a zero direction.
    const D3DXVECTOR3& Unit() const;
    float Length() const;
    // -(unit normal · origin), taking the record as a plane.
    float Constant() const;
    // unit normal · q + plane constant.
    float Distance(const D3DXVECTOR3& q) const { return D3DXVec3Dot(&Unit(), &q) + Constant(); }
    // q moved along the normal onto the plane.
    D3DXVECTOR3 Project(const D3DXVECTOR3& q) const { return q - Unit() * Distance(q); }

    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;

private:
    mutable D3DXVECTOR3 unit_;
    mutable float length_ = 0.0f;
    mutable float constant_ = 0.0f;
    mutable bool unitValid_ = false;
    mutable bool lengthValid_ = false;
    mutable bool constantValid_ = false;
};

// One corner of a polygon: its projected coordinates, then its position.
struct QVPrimitiveVertex {
    float u = 0.0f;
    float v = 0.0f;
    D3DXVECTOR3 position;
};

template <> class primitive<3, float> {
public:
    primitive() = default;
    // The triangle with its plane through V0 and normal (V1 - V0) x (V2 - V1).
    primitive(const D3DXVECTOR3& v0, const D3DXVECTOR3& v1, const D3DXVECTOR3& v2);
    virtual ~primitive() = default;
    primitive(const primitive&) = default;
    primitive& operator=(const primitive&) = default;

    // Flattens the corners onto the two axes across the normal's largest
    // component, scaled by a and b.
    virtual void Project(float a, float b);

    std::vector<QVPrimitiveVertex> vertices;
    ray<3, float> plane;
};

using QVRay3 = ray<3, float>;
using QVPrimitive = primitive<3, float>;

} // namespace Quorvane
