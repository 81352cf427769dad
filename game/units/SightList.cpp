/*
 * Records a unit's distance in a near-unit list and keeps the list's closest unit up to date,
 * under one of two rules chosen by the map in use. A negative closest id means that no unit has
 * been chosen yet.
 */
#include "game/units/SightList.h"

#include "game/app/shared/MapSettings.h"
#include "game/units/CUnit.h"
#include "game/units/NearUnitList.h"

namespace {

bool Nearer(const NearUnitList& list, FixedPos distance) {
    return list.closestId < 0 || distance.raw < list.closestDistance.raw;
}

void AddOnCampaignMap(NearUnitList& list, const CUnit& unit, FixedPos distance) {
    list.entries[unit.m_id] = distance;
    // The unit that is already closest takes its new distance even when that is farther.
    if (list.closestId == unit.m_id || Nearer(list, distance)) {
        list.closestId = unit.m_id;
        list.closestDistance = distance;
    }
}

void AddInBattle(NearUnitList& list, const CUnit& unit, FixedPos distance) {
    // A unit that is not present cannot become the closest, but it is still entered in the list
    // below.
    if (unit.IsPresent() && Nearer(list, distance)) {
        list.closestId = unit.m_id;
        list.closestDistance = distance;
    }
    const auto [entry, added] = list.entries.try_emplace(unit.m_id, distance);
    if (!added && distance.raw < entry->second.raw) {
        entry->second = distance;
    }
}

} // namespace

void SightList::AddUnit(NearUnitList& list, const CUnit& unit, FixedPos distance) {
    if (IsCampaignMap) {
        AddOnCampaignMap(list, unit, distance);
    } else {
        AddInBattle(list, unit, distance);
    }
}
