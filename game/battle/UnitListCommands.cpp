// The battle command executor: records from keys, widgets, scripts and peers
// become unit orders.
#include "game/battle/UnitList.h"
#include "game/foundation/log/GameLog.h"

#include <utility>

bool UnitList::ExecuteCommand(GameCommand&) {
    static bool noted = false;
    if (!std::exchange(noted, true))
        Log("UnitList::ExecuteCommand is not available yet");
    return false;
}

bool UnitList::IssueUnitCommand(GameCommand&) {
    static bool noted = false;
    if (!std::exchange(noted, true))
        Log("UnitList::IssueUnitCommand is not available yet");
    return false;
}
