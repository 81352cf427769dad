// Square root, exponential and logarithm of FixedPos values, computed bit by
// bit on integers so that every machine gets the same result.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <array>

// FixedSqrt of FixedMax, about 185363.80005; computed from the algorithm at
// compile time.
extern const FixedPos FixedSqrtMax;

// Raw k x ln 2 for k = 35 down to 1.
extern const std::array<int64_t, 35> FixedPowerLogs;
// Raw ln(1 + 2^-j) for j = 1 to 28.
extern const std::array<int64_t, 28> FixedGrowLogs;
// Raw -ln(1 - 2^-j) for j = 1 to 28.
extern const std::array<int64_t, 28> FixedShrinkLogs;

// Square root rounded to the nearest unit; FixedSqrtMax for a negative value.
// Never 0: the root of 0 is 8192 units.
FixedPos FixedSqrt(FixedPos x);
// e^x; FixedMax from 35 ln 2 up, 0 below -28 ln 2.
FixedPos FixedExp(FixedPos x);
// ln x; -FixedMax for x <= 0.
FixedPos FixedLog(FixedPos x);
