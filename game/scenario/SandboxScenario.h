// The sandbox battle generator: from the battle menu's choices (or the
// sandbox campaign's battle) it writes a whole scenario folder,
// Scenarios\SandBox\ of the user data folder, which the scenario start then
// loads as "SandBox".
#pragma once
#include "game/scenario/SandboxSetup.h"

#include <cstdint>

struct GameApp;

// The map of a campaign battle that names none.
inline constexpr const char* kDefaultCampaignMap = "KTGen1";

// Writes scenario.ini, maplocations.csv, scenario.csv, battlescript.csv and
// the template texts. False, with a log line and nothing written, when the
// generation cannot complete (a name that is not a plain file name, an empty
// or unusable order of battle, a map smaller than its grid); the map and
// scenario names, the player key and the sandbox type are then as they were.
bool GenerateSandboxScenario(GameApp& app);
// Copies the battle type's intro text (as the briefing) and the scenario
// screen file from the sandbox templates into Scenarios\SandBox\.
void CopySandboxTemplate(GameApp& app);
