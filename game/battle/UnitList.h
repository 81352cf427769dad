// The battle unit list, as far as the units themselves use it: the roster of
// units by id with the units it owns, the id-name map, the nearer-of-two
// question, the squared range of the sight pass, the fatigue countdown with
// its phase and the count of AI decisions.
#pragma once

#include "game/foundation/fixed/FixedPos.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CUnit;

class UnitList {
public:
    UnitList();
    ~UnitList();
    UnitList(UnitList&&) noexcept;
    UnitList& operator=(UnitList&&) noexcept;

    // Null for an id off the roster.
    CUnit* GetUnit(int32_t id) const;
    // Whether unit b stands strictly nearer to unit a than unit c does; false
    // when any of them is missing.
    bool IsSecondNearer(int32_t a, int32_t b, int32_t c) const;
    // Appends the unit to the roster, owned by the list; its id is its index.
    CUnit* AddUnit(std::unique_ptr<CUnit> unit);
    // The unit entered under the id name (any case); null when none.
    CUnit* FindUnitByName(const std::string& idName, int32_t* index = nullptr) const;
    // Enters the id name (upper-cased) for the unit id; a later entry of the
    // same name replaces the earlier one.
    void NameUnit(const std::string& idName, int32_t id);
    // Deletes every unit and forgets the names and counters.
    void Clear();

    // Indexed by unit id.
    std::vector<CUnit*> roster;
    // Upper-cased id name -> unit id.
    std::map<std::string, int32_t> idNames;
    // Squared range of the line-of-sight pass; zero while not set.
    FixedPos sightRangeSq;
    // Fatigue applies on the ticks the countdown stands at 0; tiring only in
    // phase 0 of four.
    int32_t fatigueCountdown = 1800;
    int32_t fatiguePhase = 0;
    // Decisions handed to the AI plug-ins.
    int32_t aiCallCount = 0;

private:
    std::vector<std::unique_ptr<CUnit>> owned_;
};

extern UnitList TheUnitList;
