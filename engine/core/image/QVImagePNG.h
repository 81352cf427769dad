// PNG pictures through libpng, decoded from memory into RGBA: palettes, grey
// levels, transparency chunks and 16-bit channels are all brought to 4 bytes
// per pixel.
#pragma once

#include "engine/core/image/QVImageBytes.h"

namespace Quorvane::image {

// Nothing without the signature, on a libpng error or a size out of bounds.
std::optional<RgbaImage> DecodePNG(const uint8_t* data, size_t size);

} // namespace Quorvane::image
