// Sine, cosine and arctangent of FixedPos angles (radians) through 30 CORDIC
// steps on 32-bit integers with 32-bit wrap-around.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <array>

// atan(2^-s) in raw units for the shifts s = -1, 0, 1, ..., 28.
extern const std::array<int32_t, 30> FixedAtanTable;

// v shifted right arithmetically by s, or left by 1 for s = -1.
int32_t ShiftSigned(int32_t v, int s);
// Divides by the gain of the 30 steps: floor(v x 583195932 / 2^31).
int32_t CordicGainScale(int32_t v);
// Turns (x, y) by the angle z, driving z to 0; x and y come out gain-scaled.
void CordicRotate(int32_t& x, int32_t& y, int32_t& z);
// Turns (x, y) onto the x axis: x becomes the gain-scaled length and z the angle.
void CordicVector(int32_t& x, int32_t& y, int32_t& z);

// Sine and cosine of a; either output may be null.
void FixedSinCos(FixedPos a, FixedPos* sine, FixedPos* cosine);
FixedPos FixedSin(FixedPos a);
FixedPos FixedCos(FixedPos a);
// Length of (x, y) and its angle in (-pi, pi]; either output may be null.
void FixedAtan2(FixedPos x, FixedPos y, FixedPos* magnitude, FixedPos* angle);
// The angle of the point (1.0, v).
FixedPos FixedAtan(FixedPos v);
