// The ordered list of content sources that every content search visits: the
// add-on packages of the game folder, Base\, the user data folder, the DLC
// folders and the active mods; and the installed mods with their on/off
// state, kept in the settings (section "Mods").
#pragma once
#include <string>
#include <vector>

// Source paths in search order; a path holding ".vux" after its first
// character is a package, any other a folder.
extern std::vector<std::string> ContentSources;
// Every installed mod as a full path, in settings order.
extern std::vector<std::string> InstalledMods;
extern int AddOnPackageCount;
// Index of the first source after the user data folder.
extern int FirstDlcSource;
// Index of the first active mod source; mods run from here to the end.
extern int FirstModSource;
// How many DLC folders carry one of the three known add-on names.
extern int KnownAddOnCount;
// Content searches leave out the mod sources.
extern bool SearchBaseOnly;
// Content searches visit the user data folder for every category but
// "Maps\" and "Logistics\"; otherwise only for "Scenarios\".
extern bool UserFolderWide;

// Rebuilds every list above from the disk and the settings.
void ScanContentSources(bool baseOnly, bool userFolderWide);
// The path of source FirstDlcSource + n, relative to the game folder unless
// `keepFull`; `out` is unchanged past the end.
void GetContentSource(int n, std::string& out, bool keepFull);
// How many sources GetContentSource reaches: those from the first add-on
// folder on, the mods included (the sources a saved game names).
int CountModSources();
// All mods off for the searches that follow.
void DropModSources();
// Makes a mod named by a saved game (relative to the game folder) a source.
void ActivateSavedGameMod(const std::string& relativeName);
// Stores the mod list and on/off choice in the settings and rebuilds the mod
// sources from it; a missing flag counts as off.
void SaveModSettings(const std::vector<std::string>& paths, const std::vector<int>& flags);
// 1 for every installed mod that is a source, else 0.
void GetModActiveFlags(std::vector<int>& out);
// "Mod: %s" into the game log for every active installed mod.
void LogActiveMods();
// Every package source before the mods except the base package.
void ListAddOnPackages(std::vector<std::string>& out);
void GetInstalledMods(std::vector<std::string>& out);
void ClearRuleDefines();
