// What the screens show of the current unit and the battle through UI
// variables, the fort screen's list, and the map widgets' overlays.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/MpPlayerQueries.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/MapIcons.h"
#include "game/battle/OrderOverlays.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/GameTime.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

namespace {

// Publishes the state of the battle and of one unit to the UI variable store, and supplies the
// fort list and the map overlays. UpdateUnitVars writes the battle-wide values, lets the unit's
// panel store its name lines, reads those back to compose the full name block, and refreshes
// layout visibility last. That order matters: the block is made from what the panel has just
// stored, and visibility is refreshed after the new values are in place.
constexpr const char* kGameVersion = "1.0106";

void SetBattleVars(VariableStore& store, const UnitList& list) {
    store.SetNumberByIndex(kVarPlyrside, App.playerKey.levels[0]);
    store.SetNumber("#followmode", App.followUnit != 0 ? 1 : 0);
    store.SetTextByIndex(kVarGameversion, kGameVersion);
    store.SetNumberByIndex(kVarCampgame, RunningSbcCampaign ? 1 : 0);
    // Outside a replay the begin and end times keep their former values. The empty test also
    // guards front() and back(), which need at least one snapshot.
    if (!App.replayMode || list.snapshots.empty())
        return;
    store.SetTextByIndex(kVarReplaybeg, FormatGameTime(list.snapshots.front()->gameTime, false));
    store.SetTextByIndex(kVarReplayend, FormatGameTime(list.snapshots.back()->gameTime, false));
}

std::string TextVar(const VariableStore& store, int index) {
    std::string value;
    store.FindText(std::string("$") + VariableStore::PredefinedName(index), value);
    return value;
}

// The unit's name lines as its panel set them, with the player holding it
// in a multiplayer game.
std::string NameBlock(const VariableStore& store, const CUnit& unit) {
    std::string block = TextVar(store, kVarName) + "\n" + TextVar(store, kVarName2);
    const std::string third = TextVar(store, kVarName3);
    // The third line follows the player's closing bracket without a break. Lines A, B and C with
    // player P give A, B and "(P)C"; without a player, C stands on a line of its own, or is left
    // out when empty.
    if (const MpPlayer* player = MpFindPlayerHolding(unit.m_key))
        block += "\n(" + player->name + ")" + third;
    else if (!third.empty())
        block += "\n" + third;
    return block;
}

void RefreshLayoutVisibility() {
    if (App.layoutRegistry) {
        App.layoutRegistry->RefreshVisibility();
    }
}

bool InFort(const CUnit& unit) {
    return (unit.m_flags & kWorkHoldingFort) != 0;
}

} // namespace

void UnitList::UpdateUnitVars(int32_t id, bool refreshAll) {
    if (!App.variables)
        return;
    VariableStore& store = *App.variables;
    SetBattleVars(store, *this);
    std::string block;
    if (CUnit* unit = id == -1 ? CurrentUnit() : GetUnit(id)) {
        unit->InfoPanel();
        store.SetNumberByIndex(kVarBarval, CurrentUnitAllegiance());
        if (refreshAll)
            unit->SetChainVariables();
        block = NameBlock(store, *unit);
    }
    // Stored even when no unit was found: the empty block then clears the name of the unit shown
    // before.
    store.SetTextByIndex(kVarNamefull, block);
    RefreshLayoutVisibility();
}

void UnitList::FillFortUnitList(std::vector<std::string>& names, int32_t id,
                                std::vector<std::string>& ids) const {
    // Any negative id means the current unit here, whereas UpdateUnitVars accepts only -1 for it.
    const CUnit* unit = id < 0 ? CurrentUnit() : GetUnit(id);
    if (!unit || !InFort(*unit))
        return;
    for (const CUnit* other : roster) {
        // Units count as sharing the fort when they stand in the same map cell and both carry the
        // fort flag. The asked unit is not excluded, so it is listed too unless it is out of play,
        // a placeholder or hidden.
        if (!other || other->m_outOfPlay || other->IsPlaceholder() || other->m_hidden ||
            other->m_cell != unit->m_cell || !InFort(*other))
            continue;
        names.emplace_back(other->Name());
        ids.push_back(std::to_string(other->m_id));
    }
}

void UnitList::DrawOrderOverlays(const OrderOverlayRequest& request, std::string& tooltip,
                                 SpriteRect& tooltipRect) {
    EngineMapIconSink sink;
    DrawOrderOverlaysTo(*this, request, tooltip, tooltipRect, sink);
}
