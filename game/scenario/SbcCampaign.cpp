#include "game/scenario/SbcCampaign.h"

#include "game/app/core/GameApp.h"
#include "game/app/world/MapSettings.h"
#include "game/battle/UnitList.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/MapCells.h"
#include "game/map/MapDecor.h"
#include "game/units/CUnit.h"
#include "game/units/FixedConvert.h"

#include <utility>

SbcCampaign* RunningSbcCampaign = nullptr;

void SbcCampaign::Update(int32_t) {
    static bool noted = false;
    if (!std::exchange(noted, true))
        Log("Campaign: the campaign time step is not built yet");
}

void SbcCampaign::AddBattle(int32_t firstArmy, int32_t secondArmy) {
    Log("Campaign: no battle started between armies %d and %d: campaign battles are not built yet",
        firstArmy, secondArmy);
}

CampaignArmy* SbcCampaign::FindArmy(int32_t unitIndex) {
    for (CampaignArmy& army : armies)
        if (army.unitIndex == unitIndex)
            return &army;
    return nullptr;
}

const CampaignArmy* SbcCampaign::ArmyAtTown(const CampaignTown& town) const {
    FixedVec2 corner;
    CellToPos(corner, {town.cellX, town.cellY});
    const int64_t reach = FixedPos::ToInt(UnitsToYards(FixedPos::MulInt(GridCellSize, 2)));
    for (const CampaignArmy& army : armies) {
        const CUnit* unit = TheUnitList.GetUnit(army.unitIndex);
        if (!unit || unit->IsMoving(false))
            continue;
        const FixedPos distance = UnitsToYards(FixedVec2::Distance(unit->Location(), corner));
        if (FixedPos::ToInt(distance) < reach)
            return &army;
    }
    return nullptr;
}

int32_t SbcCampaign::TownHolderSide(const CampaignTown& town) const {
    if (!IsCampaignMap)
        return 0;
    const CampaignArmy* army = ArmyAtTown(town);
    if (!army)
        return -1;
    const int playerSide = App.playerKey.levels[0];
    return playerSide != 0 && army->key.levels[0] != playerSide ? 1 : 0;
}

int32_t SbcCampaign::ObjectiveHoldTicks(const CampaignTown& town) const {
    if (!IsCampaignMap)
        return 0;
    int32_t ticks = 0;
    if (objectiveKind == 0 && town.name == objectiveTown && holdStartTimes[0] > 0)
        ticks = campaignTime - holdStartTimes[0];
    if (objectiveKind == 3)
        for (size_t i = 0; i < startTownNames.size(); ++i)
            if (town.name == startTownNames[i] && holdStartTimes[i] > 0)
                ticks = campaignTime - holdStartTimes[i];
    return ticks;
}
