// File and folder services of the start-up code, the saved-game and
// multiplayer screens, the map loader and the package tools. Paths are
// Windows-style; folder texts end with a backslash where stated.
#pragma once
#include "game/foundation/files/CWFile.h"

#include <string>
#include <vector>

// Deletes a file (never a folder); true when it was deleted.
bool DeleteFileForced(const std::string& path);
// Deletes every file the pattern (folder + wildcard name) matches; folders are
// left alone. Failures are passed over.
bool DeleteMatchingFiles(const std::string& pattern);
bool IsFolder(const std::string& path);
// Deletes the folder's contents (sub-folders only with `recurse`); the folder
// itself stays. True when everything was removed.
bool EmptyFolder(const std::string& folder, bool recurse);
// Entries matching the pattern whose names do not begin with '.', files and
// folders alike: the names, or the pattern's folder part + name.
void ListFiles(const std::string& pattern, std::vector<std::string>& out, bool namesOnly);
// Every file in the folder and below, as a path relative to `root`.
void ListFilesRecursive(const std::string& folder, const std::string& root,
                        std::vector<std::string>& out);
// GameFolder + folder + name when it exists, else the first match in the
// sub-folders of `folder` (relative to the working folder), depth first.
bool FindFileInTree(const std::string& folder, const std::string& name, std::string& path);
// The restart saved game named by the transfer folder's restartmp.ini, or "".
void FindRestartSave(std::string& out);
// The files that travel with a scenario folder (names only).
void ListScenarioFiles(const std::string& folder, std::vector<std::string>& out);
// The lines between "TERRAIN TABLE <name>" and the next "TERRAIN TABLE ".
void ReadTerrainTableSection(std::vector<std::string>& lines, const std::string& name,
                             CWFile& file);
// Removes every ".vux", in any letter case; returns the text.
std::string& StripPackageExtension(std::string& text);
std::string AppendWildcard(const std::string& text);
