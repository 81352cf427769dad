// The map point under a screen point.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

// Marches along the ray from the eye through the screen point over 1.5 map
// sizes; true with the ground point when the ray goes under the ground.
// Without terrain `out` becomes the point `distance` along the ray from the
// camera, and the answer is false.
bool PickGround(int screenX, int screenY, float distance, D3DXVECTOR3& out);
