/*
 * Connects the fighting code's hooks to the unit list, the brigade commander and the unit itself.
 * One function builds the full set of defaults, used both for the global at start-up and for each
 * reset, so a reset drops every replaced hook at once. The hooks that need a brigade commander
 * test for one by cast and otherwise do nothing, or return null or 0.
 */
#include "game/units/CombatServices.h"

#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitClone.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"

namespace {

// Sprite states of a casualty set: the fallen man (the set's default sprite)
// and the wrecked gun (its alternate sprite).
constexpr int32_t kFallenState = -1;
constexpr int32_t kDeadGunState = -5;

CombatServiceHooks DefaultCombatHooks() {
    CombatServiceHooks hooks;
    hooks.cloneUnit = [](CUnit& source) { return CloneUnit(source, true, nullptr); };
    hooks.placeCasualty = [](const CUnit& unit, int figure, int set, CasualtyKind kind) {
        // A unit without a class leaves no sprite. The last argument is true for a full casualty
        // and for a dead gun, false for a partial one.
        if (unit.m_classType)
            PlaceUnitGlobalSprite(
                set, *unit.m_classType, unit.m_men[static_cast<size_t>(figure)].pose.position,
                kind == kCasualtyDeadGun ? kDeadGunState : kFallenState, kind != kCasualtyPartial);
    };
    hooks.leaveCommander = [](CUnit& unit) {
        if (auto* hq = dynamic_cast<CUnitBrig*>(unit.m_superior)) {
            // The unit leaves the subordinates before it enters the routed list, so it is not in
            // both.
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
        // The name is first given to the unit and then read back, so the caller's string matches
        // what the unit now carries.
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

CombatServiceHooks CombatServices = DefaultCombatHooks();

void ResetCombatServices() {
    CombatServices = DefaultCombatHooks();
}
