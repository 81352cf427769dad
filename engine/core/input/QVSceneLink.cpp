/*
 * Adds angles to the stored rotation of one segment, ignoring indices out of range.
 */
#include "engine/core/input/QVSceneLink.h"

namespace Quorvane {

void QVEntity::RotateSegment(int32_t segment, const D3DXVECTOR3& angles) {
    if (segment >= 0 && segment < SegmentCount())
        segmentRotations[static_cast<size_t>(segment)] += angles;
}

} // namespace Quorvane
