// Line of sight between two units, answered from the map's cache while both
// stand near where they stood when it was worked out.
#pragma once

#include "game/map/LineOfSight.h"

class CUnit;

// Whether `first` sees `second`; `distance` is the caller's distance between
// them. Answered from the cache while both stand near where they stood.
bool HasLineOfSightCached(const CUnit& first, const CUnit& second, FixedPos distance);
// Whether both units stand where the entry saw them: each within a squared
// distance of 3 x UnitsPerYard (world units squared) of its stored place.
bool LosCacheStillValid(const CUnit& second, const LosCacheEntry& entry, const CUnit& first);
