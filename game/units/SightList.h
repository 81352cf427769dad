// Noting a unit in another unit's list of near units. In battle the closest
// unit is the nearest one still in the fight and a unit listed twice keeps its
// nearer distance; on the campaign map the last distance given stands.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

class CUnit;
struct NearUnitList;

class SightList {
public:
    // Notes the unit at the distance (compared as signed 64-bit values).
    static void AddUnit(NearUnitList& list, const CUnit& unit, FixedPos distance);
};
