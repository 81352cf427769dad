// JPEG pictures through libjpeg: decoded from memory into RGBA, encoded from
// RGBA into memory. A truncated picture is an error, not a grey-filled one.
#pragma once

#include "engine/core/image/QVImageBytes.h"

namespace Quorvane::image {

// Nothing when libjpeg reports an error, the data ends early or the size is
// out of bounds.
std::optional<RgbaImage> DecodeJPEG(const uint8_t* data, size_t size);
// A baseline JPEG of the first three bytes of each 4-byte pixel; nothing when
// libjpeg fails.
std::optional<std::vector<uint8_t>> EncodeJPEG(const uint8_t* rgba, int32_t width, int32_t height,
                                               int32_t quality);

} // namespace Quorvane::image
