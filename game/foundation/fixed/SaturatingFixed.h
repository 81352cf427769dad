// Fixed-point steps of the rule formulas that stop at the ends of the range
// instead of wrapping, so that no table value can turn a count negative.
#pragma once
#include "game/foundation/fixed/FixedPos.h"

#include <cstdint>

// The fixed-point product truncated toward zero (as FixedMul), held at
// FixedMax or its negative when it does not fit.
FixedPos FixedMulSaturated(FixedPos a, FixedPos b);
// A table's decimal (four places at most) times factor, rounded up to a whole
// number and held in the int32 range: the value is first taken to its four
// places, so that 0.3 read as a fixed-point number a hair above it still
// gives 300 per mille.
int32_t WholeRoundedUp(FixedPos value, int32_t factor);
// Rounded up to a whole number, held in the int32 range.
int32_t CeilToInt(FixedPos value);
