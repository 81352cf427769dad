/*
 * Turns an axis and angle into a quaternion, multiplies and blends quaternions, and converts them
 * to matrices. ToMatrix accepts any length, but Slerp expects unit quaternions because it takes
 * their dot product as a cosine.
 */
#include "engine/core/QVQuaternion.h"

#include <cmath>

namespace Quorvane {

void QVQuaternion::FromVector(const D3DXVECTOR3* axis, float angle) {
    const float s = std::sin(angle / 2.0f);
    w = std::cos(angle / 2.0f);
    x = s * axis->x;
    y = s * axis->y;
    z = s * axis->z;
}

QVQuaternion QVQuaternion::operator*(const QVQuaternion& o) const {
    return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y + y * o.w + z * o.x - x * o.z, w * o.z + z * o.w + x * o.y - y * o.x};
}

void QVQuaternion::ToMatrix(D3DXMATRIX* out) const {
    // Dividing by the squared length makes the scale of the quaternion irrelevant, and a zero
    // quaternion gives the identity. The layout is the transpose of D3DX's: a quarter turn about z
    // puts -1 in row 0, column 1.
    const float n = w * w + x * x + y * y + z * z;
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    const float xx = x * x * s, yy = y * y * s, zz = z * z * s;
    const float xy = x * y * s, xz = x * z * s, yz = y * z * s;
    const float wx = w * x * s, wy = w * y * s, wz = w * z * s;
    *out = D3DXMATRIX(1.0f - (yy + zz), xy - wz, xz + wy, 0.0f, xy + wz, 1.0f - (xx + zz), yz - wx,
                      0.0f, xz - wy, yz + wx, 1.0f - (xx + yy), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void QVQuaternion::Slerp(QVQuaternion* out, const QVQuaternion* q, float t, int32_t spin) const {
    const float c = w * q->w + x * q->x + y * q->y + z * q->z;
    const float e = std::fabs(c);
    float s0 = 1.0f - t;
    float s1 = t;
    // Nearly equal rotations keep the linear weights, as sin(theta) would approach 0; spin then
    // has no effect.
    if (1.0f - e >= 0.000001f) {
        const float theta = std::acos(e);
        const float phi = (theta + static_cast<float>(spin) * 3.1415927f) * t;
        s0 = std::sin(theta - phi) / std::sin(theta);
        s1 = std::sin(phi) / std::sin(theta);
    }
    // q and -q are the same rotation, so the sign flip takes the shorter way.
    if (c < 0.0f) {
        s1 = -s1;
    }
    *out = QVQuaternion(s0 * w + s1 * q->w, s0 * x + s1 * q->x, s0 * y + s1 * q->y,
                        s0 * z + s1 * q->z);
}

} // namespace Quorvane
