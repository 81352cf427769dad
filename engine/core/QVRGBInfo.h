// The colour layout of a display format: per channel (blue, green, red) the
// mask shifted down to bit 0, the right shift that drops the low bits of an
// 8-bit component, and the left shift to the channel's bit position.
#pragma once

#include "platform/d3d9/D3D9Formats.h"

#include <cstdint>

namespace Quorvane {

struct QV_RGBINFO {
    uint8_t mask[3];
    uint8_t rightShift[3];
    uint8_t leftShift[3];
};

// R5G6B5, X1R5G5B5 and A1R5G5B5 have their own layouts; every other format
// is taken as 8 bits per channel.
QV_RGBINFO RGBInfoFor(D3DFORMAT format);

} // namespace Quorvane
