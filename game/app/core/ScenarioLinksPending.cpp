/*
 * These stand-alone functions write a line to the game log, and those with a result return false,
 * their header's sign of failure.
 */
#include "game/app/core/ScenarioLinks.h"

#include "game/foundation/log/GameLog.h"

bool SerializeCarryOver(const std::string& name, bool storing) {
    Log("SerializeCarryOver (%s, %s): not built", name.c_str(), storing ? "store" : "load");
    return false;
}

bool LoadReplayUnits(GameApp&) {
    Log("LoadReplayUnits: not built");
    return false;
}

void BeginReplayRecording(GameApp&) {
    Log("BeginReplayRecording: not built");
}
