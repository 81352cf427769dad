// Windows bitmaps: uncompressed pictures of 1, 4, 8 and 24 bits read as
// palette indices (24 bits become grey indices), pictures of 24 and 32 bits
// read as RGBA, and 8-bit palettised pictures written.
#pragma once

#include "engine/core/image/QVImageBytes.h"

namespace Quorvane::image {

// Bits per pixel of an uncompressed bitmap; 0 for anything else.
int32_t BMPBitDepth(const uint8_t* data, size_t size);
// Nothing for a compressed or unsupported picture, a size out of bounds or
// rows that end early.
std::optional<IndexedImage> DecodeBMPIndexed(const uint8_t* data, size_t size);
std::optional<RgbaImage> DecodeBMP32(const uint8_t* data, size_t size);
// An 8-bit bitmap of the indices (rows from the top) and the 6-bit palette.
std::vector<uint8_t> EncodeBMP8(const uint8_t* indices, int32_t width, int32_t height,
                                const uint8_t (*palette)[3]);

} // namespace Quorvane::image
