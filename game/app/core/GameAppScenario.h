// The pieces of the scenario start: the merged scenario.ini and the settings
// it gives the application and the battle globals, the player radius, the
// carry-over switches of the built-in scenarios and the profiling report.
#pragma once

#include "game/foundation/oob/OobKey.h"
#include "game/foundation/tables/IniMap.h"

#include <cstdint>
#include <string>

struct GameApp;

// The "Debug" switches read at every scenario start. "AlphaOmega" is among
// them since a replay's playback forces it on.
struct ScenarioDebugSwitches {
    int32_t noAi = 0;
    int32_t alphaOmega = 0;
    int32_t erinfMgazy = 0;
    int32_t showFortMen = 0;
};
ScenarioDebugSwitches ReadScenarioDebugSwitches();
// Puts the switches "NoAI" and "AlphaOmega" of the settings in force.
void ApplyDebugSwitches(const ScenarioDebugSwitches& debug);
// At level unload: replay mode ends, and the switches that a replay's
// playback forces on are the settings' again.
void EndReplayPlayback(GameApp& app);

// Every copy of scenario.ini in the scenario's sub-folder of the category
// (null for none), merged in source order.
IniMap MergeScenarioIni(const char* category, const std::string& scenario);

// Reads the settings of a scenario (kind 0) or sandbox battle (kind 2) into
// the application and the battle globals. `carryOverFrom` gets the scenario
// whose carried-over result this one starts from (kind 0, single play only).
// False, with the player told, when that result is missing.
bool ReadScenarioSettings(GameApp& app, const IniMap& ini, int32_t kind, const OobKey* key,
                          const ScenarioDebugSwitches& debug, std::string& carryOverFrom);
// The fixed settings of the sandbox campaign's strategic map.
void ReadCampaignMapSettings(GameApp& app, const IniMap& ini, const OobKey* key);

// The player radius from the difficulty ("ErinfMgazy" in single play
// gives 0).
void SetPlayerRadius(int32_t erinfMgazy);

// Sets "#carryNNenable" of every built-in scenario: 1 unless it carries over
// from a scenario whose result file is missing.
void UpdateCarryOverFlags(GameApp& app);

// Takes the loaded battle's script, units with their map decorations, and
// map down (the unload, and a start over a battle that is still loaded).
void FreeLoadedBattle();

// Writes the profiling table to the file, replacing it; false when the file
// cannot be created.
bool WriteBenchReport(const std::string& path);
