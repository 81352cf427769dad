// How a Direct3D texture format is given to OpenGL: internal format, upload
// format and type, and the swizzle that yields Direct3D's channels (the
// missing alpha of X formats reads 1, luminance spreads over red, green and
// blue, an alpha-only texture reads black). Formats OpenGL has no layout for
// are converted texel by texel on upload; the signed formats read -1 to 1.
#pragma once

#include "platform/d3d9/D3D9Formats.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::gld3d {

// Writes `count` texels of the Direct3D layout as texels of the upload layout.
using TexelConversion = void (*)(const uint8_t* in, uint8_t* out, size_t count);

struct GlFormat {
    uint32_t internalFormat = 0;
    uint32_t format = 0;
    uint32_t type = 0;
    std::array<int32_t, 4> swizzle{};
    bool compressed = false;
    TexelConversion convert = nullptr;
    uint32_t convertedBytes = 0; // bytes of an uploaded texel after conversion
};

// False for a format the OpenGL device cannot sample.
bool GlFormatOf(D3DFORMAT format, GlFormat& out);
// Formats the device draws into: the 32- and 16-bit colour formats of the
// back buffer and the floating-point formats.
bool GlRenderable(D3DFORMAT format);
// Render targets drawn, read and written in their own floating-point layout
// (the others are drawn as 8-bit RGBA); `out` is that layout.
bool GlFloatTarget(D3DFORMAT format, GlFormat& out);
// Every Direct3D format the device samples.
std::vector<D3DFORMAT> GlTextureFormats();

} // namespace plat::gld3d
