// The matrix and plane building blocks of the hub's transform operations, in
// the D3DX conventions: row vectors, left-handed rotations, translation in
// the fourth row.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

namespace Quorvane::matrix {

D3DXMATRIX Translation(float x, float y, float z);
D3DXMATRIX Scaling(float x, float y, float z);
// Roll about z first, then pitch about x, then yaw about y (radians).
D3DXMATRIX RotationYawPitchRoll(float yaw, float pitch, float roll);
D3DXMATRIX Transpose(const D3DXMATRIX& m);
// False, leaving `out` alone, for a singular matrix.
bool Inverse(const D3DXMATRIX& m, D3DXMATRIX& out);
// The plane (a, b, c, d) scaled so that (a, b, c) has length 1.
void PlaneNormalize(const float in[4], float out[4]);
// The plane as a row vector times the matrix.
void PlaneTransform(const float in[4], const D3DXMATRIX& m, float out[4]);

} // namespace Quorvane::matrix
