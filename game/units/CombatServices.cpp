#include "game/units/CombatServices.h"

#include "game/foundation/log/GameLog.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitClone.h"
#include "game/units/UnitPlacement.h"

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
    hooks.cloneUnit = [](CUnit& source) { return CloneUnit(source, true, nullptr); };
    hooks.placeCasualty = [](const CUnit&, int, int, CasualtyKind) {
        NotAvailable("UnitList::AddCasualtySprite");
    };
    hooks.leaveCommander = [](CUnit& unit) {
        if (auto* hq = dynamic_cast<CUnitBrig*>(unit.m_superior)) {
            CUnitBrig::RemoveSub(*hq, &unit, true);
            CUnitBrig::AddRouted(*hq, &unit);
        }
    };
    hooks.joinCommander = [](CUnit& commander, CUnit& unit) {
        if (auto* hq = dynamic_cast<CUnitBrig*>(&commander))
            CUnitBrig::AddSub(*hq, &unit, true);
    };
    hooks.findArtyOffUpChain = [](CUnit& unit) -> CUnit* {
        auto* hq = dynamic_cast<CUnitBrig*>(unit.m_superior);
        return hq ? CUnitBrig::FindArtyOffUpChain(*hq) : nullptr;
    };
    hooks.nextSubIndex = [](CUnit& commander) {
        const auto* hq = dynamic_cast<const CUnitBrig*>(&commander);
        return hq ? CUnitBrig::NextSubIndex(*hq) : 0;
    };
    hooks.takeRosterName = [](CUnit& unit) {
        TakeRosterName(unit);
        return std::string(unit.Name());
    };
    hooks.manCover = [](const CUnit& unit, int figure) { return unit.ManCover(figure); };
    hooks.stepFigure = [](CUnit& unit, int figure, FixedPos step) {
        unit.StepFigure(figure, nullptr, nullptr, step);
    };
    return hooks;
}

} // namespace

CombatServiceHooks CombatServices = Defaults();

void ResetCombatServices() {
    CombatServices = Defaults();
}
