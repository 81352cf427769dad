// The player's own unit, the current unit and the side questions about it.
#include "game/app/core/GameApp.h"
#include "game/battle/UnitList.h"
#include "game/foundation/log/GameLog.h"
#include "game/screens/VariableStore.h"
#include "game/units/CUnit.h"

namespace {

// The cursor that pointing at the battle shows.
constexpr int32_t kGameCursor = 2;
// Cursor kinds up to this one are plain pointers, not waiting picks.
constexpr int32_t kLastPlainCursor = 3;

bool PlayerSideSet() {
    return App.playerKey.levels[0] != 0;
}

bool OnPlayerSide(const CUnit& unit) {
    return unit.m_key.levels[0] == App.playerKey.levels[0];
}

bool Present(const CUnit* unit) {
    return unit && !unit->m_outOfPlay && !unit->m_hidden;
}

} // namespace

CUnit* UnitList::GetSelectedUnit(int32_t* id) const {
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

int32_t UnitList::CurrentUnitAllegiance() const {
    const CUnit* unit = CurrentUnit();
    if (!unit)
        return 3;
    if (OobKey::Equals(unit->m_key, App.playerKey) || unit->PlayerCanCommand())
        return 1;
    if (!PlayerSideSet() || OnPlayerSide(*unit))
        return 2;
    return 3;
}

int32_t UnitList::CommandableUnitId(int32_t id) const {
    int32_t own = -1;
    GetSelectedUnit(&own);
    const CUnit* unit = GetUnit(id < 0 ? own : id);
    return unit && unit->PlayerCanCommand() ? unit->m_id : own;
}

void UnitList::SetSideCommanderVars(const std::string& side1, const std::string& side2) const {
    bool set[2] = {false, false};
    for (const CUnit* unit : roster) {
        if (set[0] && set[1])
            return;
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

bool UnitList::CheckCurrentUnit() {
    if (App.cursorKind <= kLastPlainCursor)
        App.SetCursorKind(kGameCursor);
    return CurrentUnit() != nullptr;
}

void UnitList::UpdateUnitVars(int32_t, bool) {
    static bool noted = false;
    if (!noted) {
        noted = true;
        Log("UnitList::UpdateUnitVars is not available yet: the screens' unit variables are not "
            "published");
    }
}
