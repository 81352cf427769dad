// The player's own unit, the current unit and the side questions about it;
// selection by id and by stepping through the chain of command.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/UnitListCursors.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Keeps two units apart: the player's own, which GetSelectedUnit finds, and the current one, which
// SelectUnit changes. Selection by id, by sibling or by a step along the chain of command ends in
// SelectUnit, which moves the m_selected mark, stores currentUnitId and refreshes the screen
// variables. StepSelection works out where it lands before it selects, so units passed over on the
// way are never marked.
bool PlayerSideSet() {
    return App.playerKey.levels[0] != 0;
}

bool Present(const CUnit* unit) {
    return unit && !unit->m_outOfPlay && !unit->m_hidden;
}

} // namespace

CUnit* UnitList::GetSelectedUnit(int32_t* id) const {
    // A playerUnit that is set is returned without a presence check. Otherwise the first present
    // unit with the player's key is taken, or the first present unit of all while the player has
    // no side.
    CUnit* found = playerUnit;
    for (size_t i = 0; !found && i < roster.size(); ++i) {
        CUnit* unit = roster[i];
        if (Present(unit) && (!PlayerSideSet() || OobKey::Equals(unit->m_key, App.playerKey)))
            found = unit;
    }
    if (id)
        *id = found ? found->m_id : -1;
    return found;
}

// Gives 1 for the player's own unit or one he can command, 2 for others on his side, and 3 for the
// rest or when there is no current unit.
int32_t UnitList::CurrentUnitAllegiance() const {
    const CUnit* unit = CurrentUnit();
    if (!unit)
        return 3;
    if (OobKey::Equals(unit->m_key, App.playerKey) || unit->PlayerCanCommand())
        return 1;
    if (unit->IsPlayerSide())
        return 2;
    return 3;
}

int32_t UnitList::CommandableUnitId(int32_t id) const {
    int32_t own = -1;
    GetSelectedUnit(&own);
    // A negative id asks about the player's own unit. When the unit is missing or not his to
    // command, the result falls back to his own unit's id, which is -1 if he has none.
    const CUnit* unit = GetUnit(id < 0 ? own : id);
    return unit && unit->PlayerCanCommand() ? unit->m_id : own;
}

void UnitList::SetSideCommanderVars(const std::string& side1, const std::string& side2) const {
    bool set[2] = {false, false};
    for (const CUnit* unit : roster) {
        if (set[0] && set[1])
            return;
        // A unit without a superior counts as its side's commander, and the first in roster order
        // wins. A side with no such unit leaves its variable untouched.
        if (!unit || unit->m_outOfPlay || unit->m_superior)
            continue;
        const int army = unit->m_key.levels[0];
        if ((army == 1 || army == 2) && !set[army - 1]) {
            set[army - 1] = true;
            if (App.variables)
                App.variables->SetNumber(army == 1 ? side1 : side2, unit->m_id);
        }
    }
}

void UnitList::SelectUnit(CUnit& unit) {
    // The old unit must be looked up before currentUnitId changes. Its mark is cleared before the
    // new one is set, so selecting the current unit again leaves it marked.
    if (CUnit* old = CurrentUnit())
        old->m_selected = false;
    unit.m_selected = true;
    currentUnitId = unit.m_id;
    UpdateUnitVars(unit.m_id, true);
}

void UnitList::SelectUnitById(int32_t id) {
    if (CUnit* unit = GetUnit(id))
        SelectUnit(*unit);
}

namespace {

// Units a sibling step may land on: no courier, nothing surrendered,
// removed, hidden or otherwise out of play.
bool Selectable(const CUnit* unit) {
    return unit && unit->IsAvailable() && unit->BranchType() != kBranchCourier;
}

CUnit* Sibling(CUnit* hq, bool forward, const CUnit* unit) {
    auto* brig = dynamic_cast<CUnitBrig*>(hq);
    if (!brig)
        return nullptr;
    std::vector<CUnit*> units;
    // The order of these four lists is the order of stepping, so the last subordinate is followed
    // by the first artillery entry.
    for (const auto* list : {&brig->m_subordinates, &brig->m_artillery, &brig->m_supportUnits,
                             &brig->m_detachedUnits}) {
        for (CUnit* sub : *list) {
            if (Selectable(sub))
                units.push_back(sub);
        }
    }
    const auto at = std::find(units.begin(), units.end(), unit);
    // The starting unit is found only if it is selectable itself and stands in one of the four
    // lists; otherwise there is no step.
    if (at == units.end())
        return nullptr;
    const size_t n = units.size();
    const size_t i = static_cast<size_t>(at - units.begin());
    // Steps wrap round: of three units, forward from index 2 gives 0, and back from index 0 gives
    // (0 + 3 - 1) % 3 = 2. Adding n first keeps the unsigned index from going below zero.
    return units[forward ? (i + 1) % n : (i + n - 1) % n];
}

// One step of a selection command from the unit; null when there is none.
CUnit* StepFrom(CUnit& unit, std::string_view step) {
    if (step == "rankup")
        return unit.m_superior;
    if (step == "rankdown") {
        const auto* hq = dynamic_cast<const CUnitBrig*>(&unit);
        if (!hq || !unit.IsCommander())
            return nullptr;
        if (!hq->m_subordinates.empty())
            return hq->m_subordinates.front();
        return hq->m_artillery.empty() ? nullptr : hq->m_artillery.front();
    }
    if (step == "ranknext" || step == "rankprev")
        return Sibling(unit.m_superior, step == "ranknext", &unit);
    return nullptr;
}

} // namespace

CUnit* UnitList::SelectSibling(CUnit* hq, bool forward, const CUnit* unit) {
    CUnit* sibling = Sibling(hq, forward, unit);
    if (sibling)
        SelectUnit(*sibling);
    return sibling;
}

bool UnitList::StepSelection(int32_t code) {
    CUnit* start = CurrentUnit();
    if (!start || !start->IsPlayerSide())
        return false;
    const std::string_view step = CommandName(code);
    // A step that lands out of play is taken again from there, while it
    // still moves on; one that cannot keeps the start.
    CUnit* at = start;
    // Sibling steps run in a ring, so without a cap a ring with no unit in play could be walked
    // for ever.
    for (size_t tries = 0; tries < roster.size(); ++tries) {
        CUnit* next = StepFrom(*at, step);
        if (!next || next == at)
            break;
        at = next;
        if (at->IsInPlay())
            break;
    }
    if (!at->IsInPlay())
        at = start;
    // The start is selected again even when no step was possible, which refreshes its variables
    // although the result is false.
    SelectUnit(*at);
    if (at == start)
        return false;
    if (OptionValue("nonavmove") == 0)
        CameraToUnit(1);
    return true;
}

bool UnitList::CheckCurrentUnit() {
    // Higher cursor kinds belong to a pick that still waits, so they are left alone.
    if (App.cursorKind <= kLastPlainCursor)
        App.SetCursorKind(kGameCursor);
    return CurrentUnit() != nullptr;
}
