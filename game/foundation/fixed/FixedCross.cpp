/*
 * Subtracts two edge products: a (0, 0), b (0, 2), c (3, 0) give 6.
 */
#include "game/foundation/fixed/FixedCross.h"

int64_t FixedCross(FixedVec2 a, FixedVec2 b, FixedVec2 c) {
    const FixedPos area = FixedMul(c.x - a.x, b.y - a.y) - FixedMul(b.x - a.x, c.y - a.y);
    return area.raw / FixedPos::One;
}
