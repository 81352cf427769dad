// Small helpers that the map, unit, battle, camera and screen code share.
#pragma once
#include "game/foundation/fixed/FixedVec.h"
#include "game/foundation/oob/OobKey.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>

class VariableStore;

// The squared distance of two map points in yards (saturating); 0 for equal
// points.
FixedPos SquaredMapDistance(FixedVec2 a, FixedVec2 b);
// True when any of the seven bytes differs.
bool OobKeyNotEqual(const OobKey& a, const OobKey& b);
// The nearer whole number, the upper one on a tie (2.5 gives 3, -2.5 gives
// -2); NaN gives 0 and values beyond the 32-bit range saturate.
int32_t RoundToNearest(float x);
// The bar of a progress bar for a "minimum-value-maximum" text whose parts
// are numbers or "#" variables: the full rectangle with its right edge at the
// value's share of the width. The value is limited to the range; an empty
// range gives an empty bar.
void ProgressBarRect(const std::string& text, VariableStore& store, const RECT& full, RECT& out);
