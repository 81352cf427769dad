/*
 * Defines the shared game state, with zero, false or empty starting values.
 */
#include "game/foundation/system/GameGlobals.h"

int32_t CurrentGameTime = 0;
std::string CurrentScenarioName;
std::string CurrentMapName;
bool BattleMapLoaded = false;
std::string GameFolder;
std::string SavedGamesFolder;
std::string MpTransferFolder;
