// The battle unit list, as far as the map's sight test and the AI callbacks
// ask it: the roster of units by id, the nearer-of-two question and the
// squared range of the sight pass.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <cstdint>
#include <vector>

class CUnit;

class UnitList {
public:
    // Null for an id off the roster.
    CUnit* GetUnit(int32_t id) const;
    // Whether unit b stands strictly nearer to unit a than unit c does; false
    // when any of them is missing.
    bool IsSecondNearer(int32_t a, int32_t b, int32_t c) const;

    // Indexed by unit id; not owned here yet.
    std::vector<CUnit*> roster;
    // Squared range of the line-of-sight pass; zero while not set.
    FixedPos sightRangeSq;
};

extern UnitList TheUnitList;
