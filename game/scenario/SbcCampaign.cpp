#include "game/scenario/SbcCampaign.h"

#include "game/foundation/log/GameLog.h"

#include <utility>

SbcCampaign* OpenCampaign = nullptr;

void SbcCampaign::Update(int32_t) {
    static bool noted = false;
    if (!std::exchange(noted, true))
        Log("Campaign: the campaign time step is not built yet");
}

void SbcCampaign::AddBattle(int32_t firstArmy, int32_t secondArmy) {
    Log("Campaign: no battle started between armies %d and %d: campaign battles are not built yet",
        firstArmy, secondArmy);
}
