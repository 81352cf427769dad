/*
 * Answers the sandbox generator's questions straight from the running campaign and its current
 * battle. The adapter holds references only, so it must not outlive the campaign, which reopening
 * replaces.
 */
#include "game/scenario/CampaignSandboxBattle.h"

#include "game/app/shared/GameApp.h"
#include "game/battle/SbcCampaign.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

namespace {

int32_t ArmyNumber(int32_t unitIndex) {
    const CUnit* unit = TheUnitList.GetUnit(unitIndex);
    // A unit that no longer exists gives army number 0.
    return unit ? unit->m_key.levels[0] : 0;
}

} // namespace

int32_t CampaignSandboxBattle::KindFlags() const {
    return static_cast<int32_t>(battle_.flags);
}

int32_t CampaignSandboxBattle::GameTime() const {
    return battle_.time;
}

int32_t CampaignSandboxBattle::ArmyANumber() const {
    return ArmyNumber(battle_.armyA);
}

int32_t CampaignSandboxBattle::ArmyBNumber() const {
    return ArmyNumber(battle_.armyB);
}

std::string CampaignSandboxBattle::CampaignName() const {
    return campaign_.name;
}

int32_t CampaignSandboxBattle::BattleIndex() const {
    return battle_.number;
}

int32_t CampaignSandboxBattle::BuildBattleOob(OrderOfBattle& store) {
    // The campaign's rows have to be in the store before the tree is built from them.
    campaign_.BuildBattleOob(battle_, store);
    const int32_t playerSide = App.playerKey.levels[0];
    // B is taken whenever A is not the player's: with player side 2 against A of side 1, armyB is
    // used. The check below then catches a battle in which the player has no army.
    const int32_t army = ArmyANumber() == playerSide ? battle_.armyA : battle_.armyB;
    const CUnit* commander = TheUnitList.GetUnit(army);
    if (!commander || commander->m_key.levels[0] != playerSide)
        return -1;
    return store.BuildArmyTree(App.playerKey, commander->m_idName, true);
}

SandboxCampaignBattle* RunningCampaignBattle(std::optional<CampaignSandboxBattle>& holder) {
    CampaignBattle* battle = RunningSbcCampaign ? RunningSbcCampaign->CurrentBattle() : nullptr;
    if (!battle)
        return nullptr;
    // Emplacing destroys an adapter already in the holder, so pointers from an earlier call end
    // here; the new one lives as long as the holder keeps it.
    return &holder.emplace(*RunningSbcCampaign, *battle);
}
