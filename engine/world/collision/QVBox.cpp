/*
 * Turns a cylinder, standing or moving, into an axis-aligned box; the moving form merges the boxes
 * at both ends, which also covers the straight path between them.
 */
#include "engine/world/collision/QVBox.h"

#include "engine/world/collision/QVCollision.h"
#include "engine/world/collision/QVCylinder.h"

namespace Quorvane {

void QVBoxExtent::FromCylinder(const QVCylinder* cylinder) {
    const D3DXVECTOR3& c = cylinder->centre;
    // bottom and top are offsets from centre.y: with centre.y 5, bottom 0 and top 2, the box
    // centre lies at 6 and half.y is 1.
    centre = D3DXVECTOR3(c.x, c.y + (cylinder->bottom + cylinder->top) * 0.5f, c.z);
    half =
        D3DXVECTOR3(cylinder->radius, (cylinder->top - cylinder->bottom) * 0.5f, cylinder->radius);
}

void QVBoxExtent::FromMovingCylinder(const D3DXVECTOR3* start, const D3DXVECTOR3* end,
                                     const QVCylinder* cylinder) {
    QVCylinder placed = *cylinder;
    placed.centre = *start;
    QVBoxExtent first;
    first.FromCylinder(&placed);
    placed.centre = *end;
    QVBoxExtent last;
    last.FromCylinder(&placed);
    QVCollision::MergeBoxes(&first, &last, this);
}

} // namespace Quorvane
