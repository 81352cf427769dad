// Forts: the damage and cover of their firing lines. A fort's lines are reached only through its
// listed slots; an empty or negative slot, or a brush that is no fort, changes nothing and reads as
// undamaged.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>

struct MapBrush;

// The fort of the first firing line whose garrison lists the unit, or null.
MapBrush* FindFortByUnit(int32_t unitId);
void AddFortDamage(int32_t amount, int slot, MapBrush& fort);
// The line's share of the fort's cover, falling with its damage; a fort
// whose line has no maximum damage gives full cover.
int32_t FortLineCover(int slot, const MapBrush& fort);
// The damage of the fort's manned lines.
int32_t FortDamage(const MapBrush& fort);
