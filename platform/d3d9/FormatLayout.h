// How pixels of a Direct3D format lie in memory: bytes per pixel, or per
// 4x4 block for the compressed formats, and the pitch and size that follow.
#pragma once

#include "platform/d3d9/D3D9Formats.h"

#include <cstddef>

namespace plat::d3d9 {

struct FormatLayout {
    UINT blockBytes = 0; // bytes of one pixel, or of one 4x4 block when compressed
    bool compressed = false;
};

// Zero blockBytes for a format with no memory layout of its own (unknown,
// vertex data, or an index format, which only buffers use).
FormatLayout LayoutOf(D3DFORMAT format);

bool IsDepthFormat(D3DFORMAT format);
// Depth formats whose surfaces can be locked.
bool IsLockableDepthFormat(D3DFORMAT format);

// Bytes from one row (of blocks, when compressed) to the next.
UINT RowPitch(D3DFORMAT format, UINT width);
// Rows of pixels, or of blocks when compressed.
UINT RowCount(D3DFORMAT format, UINT height);
size_t SurfaceBytes(D3DFORMAT format, UINT width, UINT height);

// Levels of a full mipmap chain down to 1x1(x1).
UINT FullMipCount(UINT width, UINT height, UINT depth = 1);
// Size of a level: halved per level, never below 1.
UINT LevelExtent(UINT extent, UINT level);

} // namespace plat::d3d9
