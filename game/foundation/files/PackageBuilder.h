// Writing data packages and unpacking them into folders.
#pragma once
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/files/DataPackage.h"

#include <string>
#include <vector>

// Writes a package. With `memory`, one entry named `nameOrFolder` holding the
// memory file's data; otherwise one entry per name, read from `nameOrFolder`
// + name. Listed files that do not exist, are too large or whose names do not
// fit a record are left out (with a log line). With no entry left to write
// (no names, or none that can be stored) it stops: nothing is written and it
// returns false. False too when the file cannot be written.
bool BuildPackage(const std::string& outputPath, const std::string& nameOrFolder,
                  const std::vector<std::string>& names, CWMemFile* memory);
// Empties the folder and writes every entry into it; entry names that would
// leave the folder are refused. True when every entry was written and the
// contents match the package's stored sum.
bool ExtractPackage(const DataPackage& package, const std::string& folder);
// The current UTC time as a file time (100 ns units since 1601).
uint64_t CurrentFileTime();
