/*
 * Supplies the shifts for packing 8-bit components: in R5G6B5, green 200 becomes 200 >> 2 = 50,
 * then 50 << 5 = 1600.
 */
#include "engine/core/QVRGBInfo.h"

namespace Quorvane {

QV_RGBINFO RGBInfoFor(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R5G6B5:
        return {{31, 63, 31}, {3, 2, 3}, {0, 5, 11}};
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return {{31, 31, 31}, {3, 3, 3}, {0, 5, 10}};
    default:
        return {{255, 255, 255}, {0, 0, 0}, {0, 8, 16}};
    }
}

} // namespace Quorvane
