// The carried-over state and the battle recording that the scenario start and
// the level load reach: stored or read carry-over results (".NSC"), the units
// of a replay and the recording's header.
#pragma once

#include <string>

struct GameApp;

// Stores (storing) or reads the carried-over result of the named scenario;
// false when it could not.
bool SerializeCarryOver(const std::string& name, bool storing);
// Builds the units of the replay being played; false when it cannot be read.
bool LoadReplayUnits(GameApp& app);
// Writes the battle recording's header afresh.
void BeginReplayRecording(GameApp& app);
