// Units in forts: who may use one, the nearest usable fort, and the garrison
// a fort's firing lines hold.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>

class CUnit;
struct MapBrush;

bool CanUseFort(const CUnit& unit, const MapBrush& brush);
// The position of the nearest fort within the radius when the unit may use
// it, else (0, 0); only the nearest fort is tried.
void FindNearestFort(FixedPos radius, FixedVec2& out, const CUnit& unit);

// Recounts the fort's garrison with the unit entering (refused while another
// side's men hold the fort) or leaving, and deals the men out over its
// firing lines; commanders enter without joining the garrison. Leaving a
// fort whose lines do not list the unit changes nothing.
bool UpdateFortOccupancy(MapBrush& fort, int32_t side, int32_t unitId, bool entering);
// The same recount and deal with no unit coming or going.
void RebalanceFortGarrison(MapBrush& fort);
