// Forts: who may use one, the nearest usable fort, and the damage and cover
// of its firing lines. A fort's lines are reached only through its listed
// slots; an empty or negative slot, or a brush that is no fort, changes
// nothing and reads as undamaged.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>

class CUnit;
struct MapBrush;

bool CanUseFort(const CUnit& unit, const MapBrush& brush);
// The position of the nearest fort within the radius when the unit may use
// it, else (0, 0); only the nearest fort is tried.
void FindNearestFort(FixedPos radius, FixedVec2& out, const CUnit& unit);
// The fort of the first firing line whose garrison lists the unit, or null.
MapBrush* FindFortByUnit(int32_t unitId);
void AddFortDamage(int32_t amount, int slot, MapBrush& fort);
// The line's share of the fort's cover, falling with its damage; a fort
// whose line has no maximum damage gives full cover.
int32_t FortLineCover(int slot, const MapBrush& fort);
// The damage of the fort's manned lines.
int32_t FortDamage(const MapBrush& fort);

// Recounts the fort's garrison with the unit entering (refused while another
// side's men hold the fort) or leaving, and deals the men out over its
// firing lines; commanders enter without joining the garrison. Leaving a
// fort whose lines do not list the unit changes nothing.
bool UpdateFortOccupancy(MapBrush& fort, int32_t side, int32_t unitId, bool entering);
// The same recount and deal with no unit coming or going.
void RebalanceFortGarrison(MapBrush& fort);
