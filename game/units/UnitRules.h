// The rule tables built from what the AI modules hand over, kept together
// and rebuilt in order with the rule-table reload: unit types (which bind the
// modules and run their initialisation), personalities, orders, plans.
#pragma once

#include "game/units/BattlePlans.h"
#include "game/units/OrderTable.h"
#include "game/units/Personalities.h"
#include "game/units/UnitTypes.h"

#include <memory>

struct UnitRuleTables {
    std::unique_ptr<UnitTypeRegistry> unitTypes;
    PersonalityTable personalities;
    OrderTable orders;
    BattlePlanTable battlePlans;
};

extern UnitRuleTables UnitRules;

// Frees and rebuilds the four tables; runs after the state tables.
void ReloadUnitRuleTables();
// Frees them.
void FreeUnitRuleTables();
