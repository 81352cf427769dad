// TGA pictures: uncompressed and run-length true colour of 24 and 32 bits, in
// either row order, read into RGBA; written as 32-bit pictures, top row first.
#pragma once

#include "engine/core/image/QVImageBytes.h"

namespace Quorvane::image {

// Nothing for a colour-mapped picture, a depth other than 24 or 32 bits, a
// size out of bounds or data that ends early.
std::optional<RgbaImage> DecodeTGA(const uint8_t* data, size_t size);
// The file of an RGBA picture, run-length coded per row when asked.
std::vector<uint8_t> EncodeTGA(const uint8_t* rgba, int32_t width, int32_t height, bool runLength);

} // namespace Quorvane::image
