// The vertical collision cylinder of a game entity: its faces lie at the
// centre's y plus bottom and plus top.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

namespace Quorvane {

class QVCylinder {
public:
    // Sweeps the moving cylinder from start to end against this one. On a
    // contact the result is true, end is pulled back to just before it,
    // fraction is the part of the move kept and normal faces away from this
    // cylinder (a top or bottom face, or its side). A moving cylinder that
    // already overlaps this one is held (fraction 0) only while it moves
    // toward the axis, so that it can always leave.
    bool CollisionCheck(const D3DXVECTOR3* start, D3DXVECTOR3* end, const QVCylinder* moving,
                        D3DXVECTOR3* normal, float* fraction) const;

    float bottom = 0.0f;
    D3DXVECTOR3 centre;
    float radius = 0.0f;
    float top = 0.0f;
};

} // namespace Quorvane
