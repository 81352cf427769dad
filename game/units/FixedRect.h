// Boxes given by two corner points, and a fixed-point value compared with a
// double.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

// The middle of the box, however its corners are ordered.
FixedVec2 FixedRectCenter(const FixedVec2 (&box)[2]);
// Swaps the corners' x values and y values so that the first corner holds
// the smaller of each.
void FixedRectNormalize(FixedVec2 (&box)[2]);
// Whether the value equals the double taken to 28 fraction bits (truncated).
bool FixedEqualsDouble(double value, FixedPos fixed);
