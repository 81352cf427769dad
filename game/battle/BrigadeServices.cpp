/*
 * Builds the default service table and keeps it in a global through which headquarters reach
 * locations, the script, couriers and the map pick. The lambdas capture nothing and look up their
 * globals when called, so new map locations are seen without installing the hooks again. A caller
 * may replace single hooks; ResetBrigadeServices puts back the whole table.
 */
#include "game/battle/BrigadeServices.h"

#include "game/battle/MapLocation.h"
#include "game/battle/MapLocationQueries.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnitBrig.h"
#include "game/units/Couriers.h"
#include "game/units/UnitList.h"

namespace {

// One of the commander's courier units carries from the headquarters to the
// recipient.
bool CommanderCourierOnWay(CUnit& commander, CUnitBrig& hq, CUnit& recipient) {
    // Support units belong to headquarters, so a commander of another class has no courier to
    // search.
    auto* command = dynamic_cast<CUnitBrig*>(&commander);
    if (!command)
        return false;
    for (CUnit* support : command->m_supportUnits) {
        // The list also holds wagons; the cast skips them.
        const auto* courier = dynamic_cast<const CSoldCour*>(support);
        if (courier && CUnitBrig::CourierOnWay(*courier, hq.m_id, recipient.m_id))
            return true;
    }
    return false;
}

BrigadeServiceHooks DefaultBrigadeHooks() {
    BrigadeServiceHooks hooks;
    // With no map locations the count is 0, so a loop over the indices does not run.
    hooks.mapLocationCount = [] { return TheMapLocations ? TheMapLocations->Count() : 0; };
    hooks.mapLocation = [](int32_t index, MapLocationInfo& out) {
        const MapLocation* location = TheMapLocations ? TheMapLocations->At(index) : nullptr;
        // On failure out is left as the caller passed it.
        if (!location)
            return false;
        out.position = location->pose.position;
        out.open = location->IsOpen();
        out.moraleBonus = location->moraleBonus;
        out.fatigueBonus = location->fatigueBonus;
        out.ammoBonus = location->ammoBonus;
        return true;
    };
    hooks.objectiveValue = [](const CUnitBrig& hq, int32_t index) {
        // A missing location is worth 0; otherwise the value depends on the side in the key's
        // first level, the headquarters' attributes and its current location.
        const MapLocation* location = TheMapLocations ? TheMapLocations->At(index) : nullptr;
        return location ? ObjectiveValueAtDistance(hq.m_key.levels[0], hq.m_attrValue, *location,
                                                   hq.Location())
                        : 0;
    };
    hooks.addTimedCommand = [](int32_t time, const GameCommand& command) {
        TheBattleScript.AddTimed(time, command);
    };
    hooks.courierOnWay = [](CUnit& commander, CUnitBrig& hq, CUnit& recipient) {
        return CommanderCourierOnWay(commander, hq, recipient);
    };
    hooks.sendCourierText = [](CUnit& courier, CUnitBrig& hq, CUnit& recipient,
                               const std::string& text) {
        // A unit that is not a courier sends nothing, and the caller gets no sign of it. The two
        // hooks below do the same.
        if (auto* unit = dynamic_cast<CSoldCour*>(&courier))
            CUnitBrig::SendCourierText(*unit, hq, recipient, text.c_str());
    };
    hooks.sendCourierData = [](CUnit& courier, CUnitBrig& hq, CUnit& recipient, int count,
                               const GameCommand* commands) {
        if (auto* unit = dynamic_cast<CSoldCour*>(&courier))
            CUnitBrig::SendCourierData(*unit, hq, recipient, count, commands);
    };
    hooks.sendCourierOrders = [](CUnitBrig& hq, CUnit& recipient, const std::string& title,
                                 int32_t time, CUnit& courier,
                                 const std::vector<GameCommand>& commands) {
        // An empty list passes a count of 0, and its data pointer may then be null.
        if (auto* unit = dynamic_cast<CSoldCour*>(&courier))
            CUnitBrig::SendCourierOrders(hq, recipient, title, time, *unit,
                                         static_cast<int>(commands.size()), commands.data());
    };
    hooks.startPickCommand = [](const GameCommand& command) {
        TheUnitList.StartPickCommand(command);
    };
    return hooks;
}

} // namespace

BrigadeServiceHooks BrigadeServices = DefaultBrigadeHooks();

// Do not call this from inside a hook: the assignment destroys the function object that is still
// running.
void ResetBrigadeServices() {
    BrigadeServices = DefaultBrigadeHooks();
}
