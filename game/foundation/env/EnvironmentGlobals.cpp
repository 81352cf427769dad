/*
 * Holds the one definition of the shared paths, names and debug switches that InitGameEnvironment
 * fills; until then strings are empty and switches 0.
 */
#include "game/foundation/env/StartupEnvironment.h"

std::string UserDataFolder;
std::string CampaignFolder;
std::string CarryOverFolder;
std::string ReplayFolder;
std::string SettingsFilePath;
std::string ActiveReplayPath;
std::string GameLogPath;
std::string TestMpServer;
std::string TestMpName;
std::string NetRoleName;
int32_t DebugAlphaOmega = 0;
int32_t DebugDrawTiles = 0;
int32_t DebugRakLog = 0;
int32_t DebugAutoGameDB = 0;
