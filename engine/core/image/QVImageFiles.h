// What the picture readers and writers share: the whole file through QVFile,
// results copied into engine allocations, and files written whole.
#pragma once

#include "engine/core/files/QVFile.h"

#include <cstdint>
#include <vector>

namespace Quorvane::image {

// Opens the file; false when it is missing or empty.
bool OpenPicture(const char* name, QVFile& file);
// A copy in a block of the engine allocator; null (logged) when none is had.
void* ToEngineBlock(const void* data, size_t bytes);
// False when the file cannot be created or written whole.
bool WritePicture(const char* name, const std::vector<uint8_t>& bytes);

} // namespace Quorvane::image
