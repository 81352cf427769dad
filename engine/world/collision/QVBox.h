// Axis-aligned boxes of the collision tests: QVBox by its two corners, and
// QVBoxExtent by its centre and half size, which the swept cylinder test
// gathers candidates with.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

namespace Quorvane {

class QVCylinder;

class QVBox {
public:
    D3DXVECTOR3 maximum;
    D3DXVECTOR3 minimum;
};

class QVBoxExtent {
public:
    // The box around the cylinder where it stands.
    void FromCylinder(const QVCylinder* cylinder);
    // The box around the cylinder placed at start and at end.
    void FromMovingCylinder(const D3DXVECTOR3* start, const D3DXVECTOR3* end,
                            const QVCylinder* cylinder);

    D3DXVECTOR3 half;
    D3DXVECTOR3 centre;
};

} // namespace Quorvane
