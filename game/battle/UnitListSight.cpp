// Sight and awareness jobs of the battle tick.
#include "game/battle/UnitList.h"
#include "game/foundation/log/GameLog.h"

#include <utility>

namespace {

void NoteSightNotBuilt() {
    static bool noted = false;
    if (!std::exchange(noted, true))
        Log("The sight jobs are not available yet");
}

} // namespace

void UnitList::UnitSightJob(PoolJob*) {
    NoteSightNotBuilt();
}

void UnitList::CourierSightJob(PoolJob*) {
    NoteSightNotBuilt();
}
