// The battle unit list, as far as the map's sight test asks it: the roster
// of units by id and the nearer-of-two question.
#pragma once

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
};

extern UnitList TheUnitList;
