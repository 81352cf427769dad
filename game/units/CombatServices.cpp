#include "game/units/CombatServices.h"

#include "game/foundation/log/GameLog.h"
#include "game/map/MapTypes.h"
#include "game/units/CUnit.h"

#include <set>

namespace {

void NotAvailable(const char* service) {
    // Keyed by the name's address: each name is one literal.
    static std::set<const char*> noted;
    if (noted.insert(service).second)
        Log("%s is not available yet", service);
}

CombatServiceHooks Defaults() {
    CombatServiceHooks hooks;
    hooks.cloneUnit = [](CUnit&) -> CUnit* {
        NotAvailable("CloneUnit");
        return nullptr;
    };
    hooks.placeCasualty = [](const CUnit&, int, int, CasualtyKind) {
        NotAvailable("UnitList::AddCasualtySprite");
    };
    hooks.leaveCommander = [](CUnit&) { NotAvailable("CUnitBrig::RemoveSub"); };
    hooks.joinCommander = [](CUnit&, CUnit&) { NotAvailable("CUnitBrig::AddSub"); };
    hooks.findArtyOffUpChain = [](CUnit&) -> CUnit* {
        NotAvailable("CUnitBrig::FindArtyOffUpChain");
        return nullptr;
    };
    hooks.nextSubIndex = [](CUnit&) {
        NotAvailable("CUnitBrig::NextSubIndex");
        return 0;
    };
    hooks.takeRosterName = [](CUnit& unit) {
        NotAvailable("TakeRosterName");
        return std::string(unit.Name());
    };
    // The brush's cover; the cover of a fort's firing line comes with forts.
    hooks.manCover = [](const CUnit& unit, int) {
        const MapBrush* brush = unit.BrushUnder();
        return brush ? static_cast<int>(brush->cover) : 0;
    };
    hooks.stepFigure = [](CUnit&, int, FixedPos) { NotAvailable("CUnit::StepFigure"); };
    return hooks;
}

} // namespace

CombatServiceHooks CombatServices = Defaults();

void ResetCombatServices() {
    CombatServices = Defaults();
}
