/*
 * Converts angles, builds small matrices and turns floats into whole numbers, keeping no state
 * between calls.
 */
#include "engine/scene/QVSceneMath.h"

#include "engine/core/QVMatrixMath.h"

#include <cmath>

namespace Quorvane::scene {
namespace {

constexpr double kPiDouble = 3.1415927410125732;

} // namespace

float Radians(float degrees) {
    return static_cast<float>(static_cast<double>(degrees) * kPiDouble / 180.0);
}

float Degrees(float radians) {
    return static_cast<float>(static_cast<double>(radians) * 180.0 / kPiDouble);
}

// The vector is ordered by axis, so y goes first as yaw, x second as pitch and z last as roll.
D3DXMATRIX YawPitchRoll(const D3DXVECTOR3& degrees) {
    return matrix::RotationYawPitchRoll(Radians(degrees.y), Radians(degrees.x), Radians(degrees.z));
}

D3DXMATRIX RotationZ(float degrees) {
    return matrix::RotationYawPitchRoll(0.0f, 0.0f, Radians(degrees));
}

D3DXMATRIX WithoutTranslation(D3DXMATRIX m) {
    m._41 = m._42 = m._43 = 0.0f;
    return m;
}

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

D3DXMATRIX Translation(const D3DXVECTOR3& offset) {
    return matrix::Translation(offset.x, offset.y, offset.z);
}

int32_t Truncate(float value) {
    // NaN is the one value that does not equal itself.
    if (!(value == value)) {
        return 0;
    }
    // The literal rounds up to 2147483648 as a float, so this catches the first value that does
    // not fit; casting it would be undefined.
    if (value >= 2147483647.0f) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

} // namespace Quorvane::scene
