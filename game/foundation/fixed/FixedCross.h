// Side test of a point against a line, in whole square world units.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>

// ((c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y)) with fixed-point
// products, truncated toward zero to whole units: positive when c lies
// clockwise of the line from a to b (x right, y up), negative when
// counter-clockwise, 0 when the doubled triangle area is below one unit.
int64_t FixedCross(FixedVec2 a, FixedVec2 b, FixedVec2 c);
