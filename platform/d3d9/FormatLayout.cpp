/*
 * Derives memory sizes of Direct3D surfaces from one table of formats. LayoutOf gives the bytes of
 * a unit, a pixel or a 4x4 block, and the pitch, row count and surface size are built on it, so a
 * new format needs its entry there first. The mipmap helpers work on extents alone and know
 * nothing of formats.
 */
#include "platform/d3d9/FormatLayout.h"

#include <algorithm>

namespace plat::d3d9 {

FormatLayout LayoutOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_DXT1:
        return {8, true};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return {16, true};
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
        return {1, false};
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16:
    case D3DFMT_L16:
    case D3DFMT_R16F:
        return {2, false};
    case D3DFMT_R8G8B8:
        return {3, false};
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_A2W10V10U10:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
    case D3DFMT_CxV8U8:
        return {4, false};
    case D3DFMT_A16B16G16R16:
    case D3DFMT_Q16W16V16U16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
        return {8, false};
    case D3DFMT_A32B32G32R32F:
        return {16, false};
    // The empty layout has zero blockBytes, which makes RowPitch and SurfaceBytes come out as 0
    // for such a format.
    default:
        return {};
    }
}

bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return true;
    default:
        return false;
    }
}

bool IsLockableDepthFormat(D3DFORMAT format) {
    return format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D32F_LOCKABLE;
}

UINT RowPitch(D3DFORMAT format, UINT width) {
    const FormatLayout layout = LayoutOf(format);
    // A partly covered block still takes a whole one, and even width 0 counts as one block. A DXT1
    // row 5 pixels wide is (5 + 3) / 4 = 2 blocks, 16 bytes. Uncompressed rows get no padding.
    const UINT units = layout.compressed ? std::max(1u, (width + 3) / 4) : width;
    return units * layout.blockBytes;
}

UINT RowCount(D3DFORMAT format, UINT height) {
    return LayoutOf(format).compressed ? std::max(1u, (height + 3) / 4) : height;
}

size_t SurfaceBytes(D3DFORMAT format, UINT width, UINT height) {
    // The cast comes before the product, so where size_t is 64 bits wide a large surface does not
    // wrap at 32 bits.
    return static_cast<size_t>(RowPitch(format, width)) * RowCount(format, height);
}

UINT FullMipCount(UINT width, UINT height, UINT depth) {
    // The largest side decides the count: 256x64 gives 9 levels. The 1u makes all-zero sizes yield
    // one level.
    UINT largest = std::max({width, height, depth, 1u});
    UINT levels = 1;
    while (largest > 1) {
        largest /= 2;
        ++levels;
    }
    return levels;
}

UINT LevelExtent(UINT extent, UINT level) {
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such levels are answered
    // without a shift.
    return level >= 32 ? 1u : std::max(1u, extent >> level);
}

} // namespace plat::d3d9
