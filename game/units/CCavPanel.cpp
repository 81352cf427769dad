// Cavalry on the information panel: whether it rides, and the men on
// horseback (the horse holders left out).
#include "game/app/shared/GameApp.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/units/CCav.h"
#include "game/units/UnitPanelText.h"

void CCav::InfoPanel() {
    CUnit::InfoPanel();
    VariableStore& store = *App.variables;
    const int32_t riders = m_menNow - m_horseHolders;
    store.SetNumberByIndex(kVarMounted, m_mounted);
    store.SetNumberByIndex(kVarMencur, riders);
    store.SetTextByIndex(kVarMen, MenText(riders));
}
