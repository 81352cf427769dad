// Finding units of the battle by order-of-battle key and by side.
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

// Both lookups scan the roster in order, skip null entries and return null when nothing matches;
// if two units share a key, the earlier one wins.
CUnit* UnitList::FindUnitByKey(const OobKey& key) const {
    for (CUnit* unit : roster) {
        if (unit && OobKey::Equals(unit->m_key, key))
            return unit;
    }
    return nullptr;
}

CUnit* UnitList::EnemyTopCommander(int32_t army) const {
    CUnit* top = nullptr;
    for (size_t i = 0; i < roster.size() && !top; ++i) {
        if (roster[i] && roster[i]->m_key.levels[0] != army)
            top = roster[i];
    }
    // The step cap ends the climb even if superiors form a loop.
    for (size_t step = 0; top && top->m_superior && step < roster.size(); ++step)
        top = top->m_superior;
    return top;
}
