// The ammunition wagon on the information panel: the common variables, its
// commanders' names and its load.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/units/CSoldAmmo.h"
#include "game/units/UnitPanelText.h"

// The common variables are published first, then the wagon's own values are written over them.
void CSoldAmmo::InfoPanel() {
    PublishUiVars();
    VariableStore& store = *App.variables;
    const CUnit* commander = m_superior;
    // A wagon without a superior shows its own second name here. The third name comes from one
    // level higher, when there is one.
    store.SetTextByIndex(kVarName2, commander ? commander->SecondName() : SecondName());
    const CUnit* above = commander ? commander->m_superior : nullptr;
    store.SetTextByIndex(kVarName3, above ? above->SecondName() : "");
    store.SetNumberByIndex(kVarMencur, m_menNow);
    store.SetNumberByIndex(kVarAmmo, m_ammo);
    store.SetNumberByIndex(kVarAmmostart, m_ammoStart);
    store.SetTextByIndex(kVarAmmostr, FormatBounded("%d", m_ammo));
    // The status depends only on whether the wagon has reached its destination, not on its state
    // number.
    store.SetTextByIndex(kVarStatus, IsMoving(false) ? "Marching" : "Resting");
    store.SetTextByIndex(kVarObjtimer, "");
}
