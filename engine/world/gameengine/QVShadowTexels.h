// The texel forms of the terrain's colour pages and of the masks the software
// shadows read: RGB565 as the shadows paint it, 32-bit ARGB as a device may
// hold it.
#pragma once

#include "platform/d3d9/D3D9Formats.h"

#include <cstdint>

namespace Quorvane::shadowtexels {

inline uint32_t Rgb565ToArgb(uint16_t texel) {
    const uint32_t r = (texel >> 11) & 0x1F;
    const uint32_t g = (texel >> 5) & 0x3F;
    const uint32_t b = texel & 0x1F;
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

inline uint16_t ArgbToRgb565(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 19) & 0x1F) << 11 | ((argb >> 10) & 0x3F) << 5 |
                                 ((argb >> 3) & 0x1F));
}

// Bytes per texel of the formats shadows read and write; 0 for others.
inline int32_t TexelBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

inline int32_t WrapTexel(long value, int32_t size) {
    const long wrapped = value % size;
    return static_cast<int32_t>(wrapped < 0 ? wrapped + size : wrapped);
}

} // namespace Quorvane::shadowtexels
