// Candidate gun positions inside a division's quadrant: points of a regular
// grid on usable ground, each with its zone, of which those at least as high
// as the average are kept, highest first.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>
#include <vector>

struct ArtyPoint {
    FixedVec2 position;
    // The quadrant's facing.
    FixedVec2 facing;
    // 2 the front third and the middle flanks, 1 the middle centre and the
    // rear flanks, 0 the rear centre.
    int32_t zone = 0;
    // Ground height rounded through single precision.
    FixedPos height;
    // Orders points of equal height, smaller first; 0 here.
    int16_t key = 0;
};

// Fills `points` (emptied first) from the quadrant whose front edge runs from
// corners[0] to corners[1] and whose side runs back to corners[2].
void GatherArtyPts(std::vector<ArtyPoint>& points, const FixedVec2 (&corners)[4], FixedVec2 facing);
