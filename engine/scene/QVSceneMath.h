// The scene's small maths: angles in degrees turned into rotations with the
// single-precision value of pi worked in double precision, and the
// saturating conversion of screen values to whole numbers.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane::scene {

// Pi in single precision.
constexpr float kPi = 3.1415927f;

float Radians(float degrees);
float Degrees(float radians);
// Yaw about y by angles.y, pitch about x by angles.x, roll about z by angles.z
// (roll applies first, then pitch, then yaw).
D3DXMATRIX YawPitchRoll(const D3DXVECTOR3& degrees);
// The rotation about z in the screen plane: rows (cos, sin), (-sin, cos).
D3DXMATRIX RotationZ(float degrees);
D3DXMATRIX Identity();
D3DXMATRIX Translation(const D3DXVECTOR3& offset);
// Towards zero, held inside the range of int32_t (NaN gives 0).
int32_t Truncate(float value);
// The matrix with its translation row cleared.
D3DXMATRIX WithoutTranslation(D3DXMATRIX m);

} // namespace Quorvane::scene
