/*
 * Fills and empties the one shared set of unit rule tables, freeing them in the reverse of the
 * loading order.
 */
#include "game/units/UnitRules.h"

#include "game/units/AiModules.h"

UnitRuleTables UnitRules;

void ReloadUnitRuleTables() {
    FreeUnitRuleTables();
    UnitRules.unitTypes = std::make_unique<UnitTypeRegistry>();
    LoadPersonalities(UnitRules.personalities);
    LoadOrders(UnitRules.orders);
    LoadBattlePlans(UnitRules.battlePlans);
}

void FreeUnitRuleTables() {
    UnitRules.battlePlans.Clear();
    UnitRules.orders.Clear();
    UnitRules.personalities.Clear();
    UnitRules.unitTypes.reset();
    CurrentAiData = {};
}
