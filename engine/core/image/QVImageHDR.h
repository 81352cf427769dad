// Radiance RGBE pictures, flat or with run-length scanlines, read into 16-bit
// floating-point values: red, green, blue and 0 per pixel, rows in file order.
#pragma once

#include "engine/core/image/QVImageBytes.h"

#include <Imath/half.h>

#include <string>

namespace Quorvane::image {

struct HalfImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Imath::half> pixels;
};

// On a malformed file, nothing, with the reason in `error`.
std::optional<HalfImage> DecodeHDR(const uint8_t* data, size_t size, std::string& error);

} // namespace Quorvane::image
