/*
 * Keeps distances by unit id and looks the units up in TheUnitList at each use, so an id whose
 * unit is gone is passed over. Add leaves the closest unit as it was; UpdateClosest has to run
 * before ClosestUnit reflects new entries.
 */
#include "game/units/NearUnitList.h"

#include "game/app/shared/MapSettings.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <algorithm>

void NearUnitList::Clear() {
    closestId = -1;
    closestDistance = FixedPos{};
    entries.clear();
    ResetCursor();
}

bool NearUnitList::Contains(const CUnit& unit) const {
    return entries.count(unit.m_id) != 0;
}

bool NearUnitList::DistanceTo(const CUnit& unit, FixedPos& out) const {
    const auto found = entries.find(unit.m_id);
    if (found == entries.end())
        return false;
    out = found->second;
    return true;
}

void NearUnitList::Remove(const CUnit& unit) {
    if (entries.erase(unit.m_id) != 0 && closestId == unit.m_id)
        UpdateClosest();
}

void NearUnitList::UpdateClosest() {
    closestId = -1;
    for (const auto& [id, distance] : entries) {
        const CUnit* unit = TheUnitList.GetUnit(id);
        if (!unit || (!IsCampaignMap && !unit->IsPresent()))
            continue;
        // The id of -1 makes the first candidate win whatever distance was left from before.
        if (closestId < 0 || distance < closestDistance) {
            closestId = id;
            closestDistance = distance;
        }
    }
}

CUnit* NearUnitList::ClosestUnit() const {
    return closestId < 0 ? nullptr : TheUnitList.GetUnit(closestId);
}

bool NearUnitList::Next(CUnit*& unit, FixedPos& distance) {
    if (cursor > INT16_MAX)
        return false;
    // The cursor is wider than an id, so its reset value is raised to the lowest id before the
    // search.
    const auto from = static_cast<int16_t>(std::max<int32_t>(cursor, INT16_MIN));
    for (auto at = entries.lower_bound(from); at != entries.end(); ++at) {
        // Moved on before the test, so skipped units are not tried again. Holding an id instead of
        // an iterator lets entries change between calls.
        cursor = at->first + 1;
        CUnit* listed = TheUnitList.GetUnit(at->first);
        if (listed && listed->IsInPlay()) {
            unit = listed;
            distance = at->second;
            return true;
        }
    }
    // One past the highest id marks the end, which lasts until ResetCursor or Clear.
    cursor = INT16_MAX + 1;
    return false;
}

CUnit* NearUnitList::NearestPresent(bool skipRetreating) const {
    CUnit* best = nullptr;
    FixedPos bestDistance;
    for (const auto& [id, distance] : entries) {
        CUnit* unit = TheUnitList.GetUnit(id);
        if (!unit || !unit->IsPresent() || (skipRetreating && unit->m_state == 10))
            continue;
        if (!best || distance < bestDistance) {
            best = unit;
            bestDistance = distance;
        }
    }
    return best;
}
