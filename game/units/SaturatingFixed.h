// Fixed-point steps of the rule formulas that stop at the ends of the range
// instead of wrapping, so that no table value can turn a count negative.
#pragma once
#include "game/foundation/fixed/FixedPos.h"

#include <cstdint>

// The fixed-point product truncated toward zero (as FixedMul), held at
// FixedMax or its negative when it does not fit.
FixedPos FixedMulSaturated(FixedPos a, FixedPos b);
// value x factor rounded up to a whole number, held in the int32 range (the
// tables' "x 10 rounded up" and "x 1000 rounded up").
int32_t WholeRoundedUp(FixedPos value, int32_t factor);
// Rounded up to a whole number, held in the int32 range.
int32_t CeilToInt(FixedPos value);
