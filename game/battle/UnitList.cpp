/*
 * Keeps the battle's units: owned_ holds them, roster holds plain pointers to them in the same
 * order, and the name map holds roster positions. Lookups by id or by name end in GetUnit, which
 * answers null for an id off the roster. Teardown goes in steps: DeleteAllUnits drops the pointers
 * and then the units, and Clear goes on to the names, decor, snapshots and counters.
 */
#include "game/units/UnitList.h"

#include "game/app/shared/Highlights.h"
#include "game/battle/UnitSpatialIndex.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/BattleMap.h"
#include "game/map/MapDecor.h"
#include "game/units/CUnit.h"
#include "game/units/UnitCreation.h"

#include <cstddef>
#include <cstring>

UnitList TheUnitList;

ReplaySnapshot::ReplaySnapshot() = default;
ReplaySnapshot::~ReplaySnapshot() = default;

UnitList::UnitList() = default;
UnitList::~UnitList() = default;

int32_t UnitList::AddUnit(std::unique_ptr<CUnit> unit, bool assignId) {
    // A refused unit is destroyed on return, since the list took ownership with the argument.
    if (roster.size() >= kMaxUnits) {
        Log("Unit list full at %zu units; %s not added", roster.size(), unit->m_idName.c_str());
        return -1;
    }
    if (assignId)
        unit->m_id = static_cast<int16_t>(roster.size());
    roster.push_back(unit.get());
    owned_.push_back(std::move(unit));
    return static_cast<int32_t>(roster.size()) - 1;
}

CUnit* UnitList::GetUnit(int32_t id) const {
    return id >= 0 && static_cast<size_t>(id) < roster.size() ? roster[static_cast<size_t>(id)]
                                                              : nullptr;
}

int32_t UnitList::CommandLevelOf(int32_t id) const {
    const CUnit* unit = GetUnit(id);
    if (TheMap.cells.empty() || !unit)
        return -1;
    int32_t level = 0;
    // Counts down the key until the next level is zero: levels 2, 1, 3, 0 give 2. Stopping at
    // LevelCount - 1 keeps level + 1 inside the array.
    while (level < OobKey::LevelCount - 1 && unit->m_key.levels[level + 1] != 0)
        ++level;
    return level;
}

bool UnitList::IsThirdNearer(int32_t first, int32_t second, int32_t third) const {
    const CUnit* a = GetUnit(first);
    const CUnit* b = GetUnit(second);
    const CUnit* c = GetUnit(third);
    if (!a || !b || !c)
        return false;
    return FixedVec2::DistanceSq(a->Location(), c->Location()) <
           FixedVec2::DistanceSq(a->Location(), b->Location());
}

CUnit* UnitList::FindUnitByName(const std::string& idName, int32_t* index) const {
    std::string key = idName;
    StrToUpper(key);
    const auto found = unitIdsByName.find(key);
    if (found == unitIdsByName.end())
        return nullptr;
    // The index is filled in even if that id is no longer on the roster and the result is null.
    if (index)
        *index = found->second;
    return GetUnit(found->second);
}

void UnitList::NameUnit(const std::string& idName, int32_t id) {
    std::string key = idName;
    StrToUpper(key);
    unitIdsByName[key] = id;
}

void UnitList::DeleteAllUnits() {
    // The index lets go of the units while they still exist; owned_, which frees them, is cleared
    // last.
    if (spatialIndex)
        spatialIndex->ForgetUnits();
    // Nothing may keep pointing at a deleted unit.
    playerUnit = nullptr;
    topCommanders.clear();
    roster.clear();
    owned_.clear();
}

void UnitList::Clear() {
    DeleteAllUnits();
    unitIdsByName.clear();
    mapDecor.reset();
    // The shared log is dropped only while it is still the one this list points to; a log put
    // there since then stays.
    if (highlightLog && Highlights.get() == highlightLog)
        Highlights.reset();
    highlightLog = nullptr;
    spatialIndex.reset();
    pendingPick.reset();
    snapshots.clear();
    linkedSnapshot = -1;
    playerUnit = nullptr;
    visibility = visibilitySq = FixedPos{};
    beatCountdown = 1800;
    beatPhase = 0;
    aiCallCount = 0;
}

bool GameCommandEquals(const GameCommand& a, const GameCommand& b) {
    return std::memcmp(&a, &b, sizeof(GameCommand)) == 0;
}
