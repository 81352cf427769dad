// What a division shows: its status key, its information panel, the
// destination flag of the player's own division and the mark over a
// division holding an objective, and its debug line.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/MapLocation.h"
#include "game/battle/MapLocationViews.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/FormationTable.h"
#include "game/units/HqClasses.h"
#include "game/units/OrderTable.h"
#include "game/units/UnitDraw.h"
#include "game/units/UnitPanelText.h"

namespace {

// Turns the division's state into what the player sees. The status key and the panel read the same
// unit fields and order, while the drawing and the panel both ask Holding for the objective text.
// A replay gets the brigade's panel and no division marks. Nothing here changes orders or
// movement, though the panel writes to the shared variable store.
constexpr int32_t kHoldingFrame = 15;
constexpr int kDrawExperienceColumn = 6;

std::string Translated(const char* text) {
    std::string out = text;
    LocalizeText(out, false, true);
    return out;
}

// The hold status of the objective the unit holds; empty when none.
bool Holding(const CUnit& unit, std::string& text) {
    text.clear();
    if (TheMapLocations && ObjectiveHoldStatus(text, *TheMapLocations, unit.m_id))
        return true;
    // Cleared again in case the lookup wrote something before it failed, so false goes with an
    // empty text.
    text.clear();
    return false;
}

} // namespace

const char* CUnitDiv::StatusTextId() const {
    // The tests run in order of priority: a detached division that is also rallying shows as
    // rallying.
    if (m_outOfPlay)
        return m_offshootId < 0 ? "IDS_Lost" : "IDS_Deceased";
    const FixedPos rally = RallyDistance();
    // The rally distance is squared because closestDistance is held as a square.
    if (!m_friendsNear.entries.empty() && m_friendsNear.closestDistance < FixedMul(rally, rally))
        return "IDS_Rallying";
    if (m_unitFlags & kUnitDetached)
        return "IDS_Detached";
    return IsMoving(false) ? "IDS_Moving" : "IDS_Resting";
}

void CUnitDiv::InfoPanel() {
    PublishUiVars();
    if (App.replayMode) {
        CUnitBrig::InfoPanel();
        return;
    }
    VariableStore& store = *App.variables;
    store.SetNumberByIndex(kVarMencur, m_headCount);
    store.SetTextByIndex(kVarMen,
                         FormatBounded("%d %s", m_headCount, PanelText("IDS_MEN").c_str()));
    store.SetTextByIndex(kVarGrade, FormatBounded("%3.1f", static_cast<double>(m_points)));
    const FormationDef* formation = EffectiveFormation();
    store.SetNumberByIndex(kVarFormnum, formation ? formation->id : 0);
    store.SetTextByIndex(kVarName2, SecondName());
    // Two levels up; a missing link at either level gives an empty name.
    const CUnit* above = m_superior ? m_superior->m_superior : nullptr;
    store.SetTextByIndex(kVarName3, above ? above->SecondName() : "");
    PublishLeaderVars();
    store.SetNumberByIndex(kVarAttached, (m_unitFlags & kUnitDetached) ? 0 : 1);
    // Without an order the number is -1 and the text IDS_NONE, so the last unit's values do not
    // linger in the store.
    store.SetNumberByIndex(kVarOrdernum, m_order ? m_order->number : -1);
    store.SetTextByIndex(kVarOrders, Translated(m_order ? m_order->text.c_str() : "IDS_NONE"));
    std::string hold;
    // The result can be ignored: an empty text clears the timer.
    Holding(*this, hold);
    store.SetTextByIndex(kVarObjtimer, hold);
}

void CUnitDiv::Render(int flags) {
    CUnit::Render(flags);
    if (!UnitDisplay.flagsOn || App.replayMode)
        return;
    FixedVec2 objective;
    // The flag needs a division the player can command and a low byte of flags other than 0; the
    // holding mark below needs only the player's side.
    if (PlayerCanCommand() && (flags & 0xFF) && GetObjective(objective))
        DrawObjectiveMarker(objective);
    std::string hold;
    if (IsPlayerSide() && Holding(*this, hold))
        DrawHqMark(kHoldingFrame);
}

void CUnitDiv::DebugLine(std::string& out) {
    const FixedVec2 at = Location();
    FixedPos ground;
    GroundHeightAt(TheMap, ground, at);
    // The ground height stands between the two map coordinates, so the triple reads x, height, y.
    out = FormatBounded("SEL(%.2f,%.2f,%.2f) MB:%d PLAY:%d", FixedPos::ToDouble(at.x),
                        FixedPos::ToDouble(ground), FixedPos::ToDouble(at.y),
                        App.unitAttributes->ModifierSum(kDrawExperienceColumn, m_attrLevel.data()),
                        m_play ? m_play->value : 0);
}
