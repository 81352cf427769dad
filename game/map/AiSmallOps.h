// Small operations that the AI callbacks share with the map and unit code.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

// The value times the float factor taken as a FixedPos.
FixedPos FixedMulFloat(FixedPos value, float f);
// Up to the next whole unit; whole values stay.
FixedPos FixedCeil(FixedPos value);
// Both coordinates in 0 <= v < the map extent.
bool IsPointOnMap(FixedVec2 point);
// Both coordinates in margin <= v < extent - margin (CameraMargin).
bool InPlayArea(FixedVec2 point);
// Heading of a unit facing in degrees, 0 up to 360, measured from (0, -1):
// (-1, 0) is 90, (0, 1) 180 and (1, 0) 270.
FixedPos DirectionToDegrees(FixedVec2 facing);
