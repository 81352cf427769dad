// How a Direct3D texture format is given to OpenGL: internal format, upload
// format and type, and the swizzle that yields Direct3D's channels (the
// missing alpha of X formats reads 1, luminance spreads over red, green and
// blue, an alpha-only texture reads black).
#pragma once

#include "platform/d3d9/D3D9Formats.h"

#include <array>
#include <cstdint>

namespace plat::gld3d {

struct GlFormat {
    uint32_t internalFormat = 0;
    uint32_t format = 0;
    uint32_t type = 0;
    std::array<int32_t, 4> swizzle{};
    bool compressed = false;
};

// False for a format the OpenGL device cannot sample.
bool GlFormatOf(D3DFORMAT format, GlFormat& out);

} // namespace plat::gld3d
