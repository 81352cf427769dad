// Tags of the LightWave object format as big-endian 32-bit codes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quorvane::lwo {

constexpr uint32_t Tag(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

// Surface names are cut to this many characters.
constexpr size_t kSurfaceName = 18;

} // namespace Quorvane::lwo
