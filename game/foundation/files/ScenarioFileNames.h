// The fixed names of a scenario folder's files and of the folders that hold
// scenarios, orders of battle and the sandbox templates: every reader and
// writer of those files takes its names from here.
#pragma once

// Content category folders.
inline constexpr const char* kScenariosFolder = "Scenarios\\";
inline constexpr const char* kOobsFolder = "OOBs\\";
// The generated scenario's folder under Scenarios\, which also holds the
// sandbox templates in the content sources.
inline constexpr const char* kSandBoxFolder = "SandBox";

// Files of a scenario folder.
inline constexpr const char* kScenarioIniFile = "scenario.ini";
inline constexpr const char* kScenarioCsvFile = "scenario.csv";
inline constexpr const char* kMapLocationsFile = "maplocations.csv";
inline constexpr const char* kBattleScriptFile = "battlescript.csv";
inline constexpr const char* kCasFxFile = "casfx.csv";
// Beside them in a multiplayer transfer folder.
inline constexpr const char* kRestartMpFile = "restartmp.ini";

// The starting scenario.ini of a sandbox battle: this text, then "1.ini" or
// "2.ini" for the player's army.
inline constexpr const char* kSandboxIniTemplate = "scen_Army";
