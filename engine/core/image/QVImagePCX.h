// PCX pictures of one 8-bit layer with their 256-colour palette, read as
// palette indices and written with the PCX run-length code.
#pragma once

#include "engine/core/image/QVImageBytes.h"

namespace Quorvane::image {

// Nothing for another manufacturer or depth, a size out of bounds, or data
// (with the palette, when asked for) that ends early.
std::optional<IndexedImage> DecodePCX(const uint8_t* data, size_t size, bool withPalette);
std::vector<uint8_t> EncodePCX(const uint8_t* indices, int32_t width, int32_t height,
                               const uint8_t (*palette)[3]);

} // namespace Quorvane::image
