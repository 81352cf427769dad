// Rotation quaternions: from an axis and an angle, products, rotation matrices
// and spherical interpolation.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

class QVQuaternion {
public:
    // A half turn about x (w 0, x 1), not the identity.
    QVQuaternion() = default;
    QVQuaternion(float qw, float qx, float qy, float qz) : w(qw), x(qx), y(qy), z(qz) {}

    // w = cos(angle / 2), (x, y, z) = sin(angle / 2) × axis (not normalised).
    void FromVector(const D3DXVECTOR3* axis, float angle);
    QVQuaternion operator*(const QVQuaternion& other) const;
    // (0, -x, -y, -z): w becomes 0.
    QVQuaternion operator-() const { return {0.0f, -x, -y, -z}; }
    void ToMatrix(D3DXMATRIX* out) const;
    // From this to `other` at t, with `spin` extra half turns.
    void Slerp(QVQuaternion* out, const QVQuaternion* other, float t, int32_t spin) const;

    float w = 0.0f;
    float x = 1.0f;
    float y = 0.0f;
    float z = 0.0f;
};

} // namespace Quorvane
