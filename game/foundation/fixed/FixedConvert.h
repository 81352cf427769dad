// Mixing FixedPos values with floating-point factors, world distances in
// yards, the map extent and the four-corner area test. A factor enters as the
// FixedPos trunc(f x 2^28), taken in double precision so that a written
// factor such as 0.1 keeps its value (float arguments convert exactly);
// products and quotients then use FixedMul and FixedDiv (a zero divisor
// gives FixedMax).
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>

void FixedMulFloatInPlace(FixedPos& value, double f);
void FixedMulDoubleInPlace(FixedPos& value, double f);
FixedPos FixedMulDouble(double f, FixedPos value);
FixedPos FixedMulDoubleAlt(double f, FixedPos value);
FixedPos FixedDivFloat(FixedPos value, double f);
void FixedDivFloatInPlace(FixedPos& value, double f);
FixedPos FloatDivFixed(double f, FixedPos divisor);
FixedPos FixedSubDouble(FixedPos value, double f);
double FixedToDouble(FixedPos value);
int64_t FixedValue(FixedPos value);
// Sine over cosine of the angle in radians.
FixedPos FixedTan(FixedPos angle);
FixedPos UnitsToYards(FixedPos distance);
// Positions run from 0 to this many whole world units on both axes.
int32_t GetMapExtent();
// Even-odd rule on a ray toward +x: a point on the right edge of a square is
// inside, one on its left edge outside.
bool PointInQuad(FixedVec2 point, const FixedVec2 corners[4]);
