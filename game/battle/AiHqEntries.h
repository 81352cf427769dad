// The headquarters family of the AI callbacks (entries 217-279): every entry
// first checks that it was handed a headquarters and otherwise answers 0 or
// null without effect.
#pragma once

#include "game/units/AiCallbackTable.h"
#include "game/units/CUnitBrig.h"

// Entries 241-279: fields, lists, orders, reports and couriers.
void FillHqFieldEntries(AiCallbackTable& table);

// The headquarters behind the handle; null for null and every other unit.
inline CUnitBrig* AiHqOf(VuxUnit* unit) {
    CUnit* u = UnitOf(unit);
    return u && u->IsCommander() ? dynamic_cast<CUnitBrig*>(u) : nullptr;
}
