// State of the running game that the foundation services read: the game
// clock, the running scenario and the working folders set up at start-up.
#pragma once
#include <cstdint>
#include <string>

// Game time in ticks of 1/360 second.
extern int32_t CurrentGameTime;
// Folder name of the running battle's scenario and its map; empty when none
// runs.
extern std::string CurrentScenarioName;
extern std::string CurrentMapName;
// Whether a battle map is loaded (its world exists); set by the map code.
extern bool BattleMapLoaded;
// Working folders, each ending with a backslash.
extern std::string GameFolder;
extern std::string SavedGamesFolder;
extern std::string MpTransferFolder;
