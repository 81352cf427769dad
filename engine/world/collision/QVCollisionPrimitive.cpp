// The cached values of the collision ray and the polygon's projection.
#include "engine/world/collision/QVCollisionPrimitive.h"

#include <cmath>

namespace Quorvane {

// Worked out once and kept, so a later change to direction or origin goes unnoticed; assign a
// whole new ray instead, as the primitive constructor does with plane.
const D3DXVECTOR3& ray<3, float>::Unit() const {
    if (!unitValid_) {
        const float length = Length();
        unit_ = length > 0.0f ? direction / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        unitValid_ = true;
    }
    return unit_;
}

float ray<3, float>::Length() const {
    if (!lengthValid_) {
        length_ = D3DXVec3Length(&direction);
        lengthValid_ = true;
    }
    return length_;
}

float ray<3, float>::Constant() const {
    if (!constantValid_) {
        // A normal (0, 2, 0) at the origin point (0, 3, 0) has the unit (0, 1, 0) and the constant
        // -3, so a point at y 5 has Distance 2.
        constant_ = -D3DXVec3Dot(&Unit(), &origin);
        constantValid_ = true;
    }
    return constant_;
}

primitive<3, float>::primitive(const D3DXVECTOR3& v0, const D3DXVECTOR3& v1,
                               const D3DXVECTOR3& v2) {
    vertices = {{0.0f, 0.0f, v0}, {0.0f, 0.0f, v1}, {0.0f, 0.0f, v2}};
    const D3DXVECTOR3 a = v1 - v0;
    const D3DXVECTOR3 b = v2 - v1;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &a, &b);
    plane = ray<3, float>(v0, normal);
}

void primitive<3, float>::Project(float a, float b) {
    const D3DXVECTOR3& n = plane.Unit();
    const float x = std::fabs(n.x);
    const float y = std::fabs(n.y);
    const float z = std::fabs(n.z);
    for (QVPrimitiveVertex& corner : vertices) {
        const D3DXVECTOR3& p = corner.position;
        // Dropping the normal's largest component keeps a polygon from being flattened edge-on
        // into a line; on a tie x is dropped before y, and y before z.
        if (x >= y && x >= z) {
            corner.u = p.z * a;
            corner.v = -p.y * b;
        } else if (y >= z) {
            corner.u = p.x * a;
            corner.v = -p.z * b;
        } else {
            corner.u = p.x * a;
            corner.v = -p.y * b;
        }
    }
}

} // namespace Quorvane
