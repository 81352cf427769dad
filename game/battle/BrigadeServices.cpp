#include "game/battle/BrigadeServices.h"

#include "game/foundation/log/GameLog.h"

#include <set>

namespace {

void NotAvailable(const char* service) {
    // Keyed by the name's address: each name is one literal.
    static std::set<const char*> noted;
    if (noted.insert(service).second)
        Log("%s is not available yet", service);
}

BrigadeServiceHooks Defaults() {
    BrigadeServiceHooks hooks;
    hooks.mapLocationCount = [] {
        NotAvailable("MapLocations::Count");
        return 0;
    };
    hooks.mapLocation = [](int32_t, MapLocationInfo&) {
        NotAvailable("MapLocations::At");
        return false;
    };
    hooks.objectiveValue = [](const CUnitBrig&, int32_t) {
        NotAvailable("ObjectiveValueAtDistance");
        return 0;
    };
    hooks.addTimedCommand = [](int32_t, const GameCommand&) {
        NotAvailable("BattleScript::AddTimed");
    };
    hooks.courierOnWay = [](CUnit&, CUnitBrig&, CUnit&) {
        NotAvailable("CUnitBrig::CourierOnWay");
        return false;
    };
    hooks.sendCourierText = [](CUnit&, CUnitBrig&, CUnit&, const std::string&) {
        NotAvailable("CUnitBrig::SendCourierText");
    };
    hooks.sendCourierData = [](CUnit&, CUnitBrig&, CUnit&, int, const GameCommand*) {
        NotAvailable("CUnitBrig::SendCourierData");
    };
    hooks.sendCourierOrders = [](CUnitBrig&, CUnit&, const std::string&, int32_t, CUnit&,
                                 const std::vector<GameCommand>&) {
        NotAvailable("CUnitBrig::SendCourierOrders");
    };
    hooks.startPickCommand = [](const GameCommand&) { NotAvailable("UnitList::StartPickCommand"); };
    return hooks;
}

} // namespace

BrigadeServiceHooks BrigadeServices = Defaults();

void ResetBrigadeServices() {
    BrigadeServices = Defaults();
}
