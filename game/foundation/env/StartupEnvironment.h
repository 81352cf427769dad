// The game's working environment, built once before the window and the engine
// start: the user data folder and its working folders, the settings file and
// its debug switches, the logs' names, the test multiplayer switch and the
// content sources; torn down once at exit.
#pragma once
#include <cstdint>
#include <string>

// Folders end with a backslash.
extern std::string UserDataFolder;
extern std::string CampaignFolder;
extern std::string CarryOverFolder;
extern std::string ReplayFolder;
extern std::string SettingsFilePath;
extern std::string ActiveReplayPath;
// The game log's file.
extern std::string GameLogPath;
// The word after "-TESTMP" (empty without the switch), the name made from it,
// and the network role that names the log and the transfer folder.
extern std::string TestMpServer;
extern std::string TestMpName;
extern std::string NetRoleName;

// Debug switches from section "Debug" of the settings (default 0).
extern int32_t DebugAlphaOmega;
extern int32_t DebugDrawTiles;
extern int32_t DebugRakLog;
extern int32_t DebugAutoGameDB;

// Builds everything above from the game folder (ending in a backslash) and
// CommandLineText.
void InitGameEnvironment(const std::string& gameFolder);
// Writes the settings back and releases what start-up made.
void ShutdownGameEnvironment();
