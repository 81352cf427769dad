// The level-data check stamp: the sum the loader's own reading code makes of
// a level library, and the two check words of the level information set
// from it, so that a level tool writes levels the engine accepts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

// Reads the library's level information in check mode, as a level load
// does, and gives the sum; false when the library or its information cannot
// be opened. The settings and entities it reads are freed again.
bool LevelCheckSum(const std::string& library, int64_t& sum);

// Writes the low half of the sum into the check word that ends chunk 0x1017
// and the high half into the one that ends chunk 0x1007 of the level
// information bytes; false when either chunk is missing or too short.
bool StampLevelCheck(std::vector<uint8_t>& info, int64_t sum);

} // namespace Quorvane
