// The replay files' reading side shared by the list, the start and the level
// load of a replay.
#pragma once

#include "game/foundation/files/CWFile.h"

#include <memory>
#include <string>

// The replay file opened by PlayReplay and read to its end by the level load.
std::unique_ptr<CWFile>& ReplayPlaybackFile();

// Opens the named file of the replay folder for reading; null (logged) for
// a name that is not a plain file name, a file that cannot be opened and a
// file above the size bound.
std::unique_ptr<CWFile> OpenReplayFile(const std::string& name);

// The next line of the file; a line longer than the line bound is skipped
// whole. False at the end of the file.
bool NextReplayLine(CWFile& file, std::string& line);
