// Candidate gun positions inside a division's quadrant: points of a regular
// grid on usable ground, each with its zone, of which those at least as high
// as the average are kept, highest first.
#pragma once

#include "game/foundation/fixed/FixedPose.h"

#include <cstdint>
#include <vector>

struct ArtyPoint {
    // Where the battery would stand, facing the quadrant's facing.
    FixedPose pose;
    // 2 the front third and the middle flanks, 1 the middle centre and the
    // rear flanks, 0 the rear centre; matched against a battery's level of
    // attribute 5.
    int32_t kind = 0;
    // Occupied, too close to the enemy, without target, or handed out.
    int32_t taken = 0;
    // Enemy units within reach of the point.
    int32_t targets = 0;
    // Ground height rounded through single precision.
    FixedPos value;
    // Working value of a pick: squared distance, then score; -1 not allowed.
    FixedPos score;
    // Orders points of equal height, smaller first; 0 here.
    int16_t key = 0;
};

// Fills `points` (emptied first) from the quadrant whose front edge runs from
// corners[0] to corners[1] and whose side runs back to corners[2].
void GatherArtyPts(std::vector<ArtyPoint>& points, const FixedVec2 (&corners)[4], FixedVec2 facing);
