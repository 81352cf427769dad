// A framebuffer the device draws into, around a colour texture of the render
// target's format (8-bit RGBA for the formats drawn into as such); the device
// attaches the depth surface and further render targets it draws with. Rows
// are stored top first, as Direct3D addresses them, so read-back needs no flip.
#pragma once

#include "platform/d3d9/D3D9Formats.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace plat::gld3d {

class GlTarget {
public:
    GlTarget(UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8);
    GlTarget(const GlTarget&) = delete;
    GlTarget& operator=(const GlTarget&) = delete;
    ~GlTarget();

    unsigned Framebuffer() const { return framebuffer_; }
    unsigned ColourTexture() const { return colour_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    // Colour as 32-bit B,G,R,A bytes, rows `pitch` bytes apart.
    void ReadColour(uint8_t* bgra, UINT pitch) const;
    // Colour in an OpenGL layout, rows `rowLength` texels apart.
    void Read(uint32_t format, uint32_t type, void* pixels, UINT rowLength) const;

private:
    UINT width_;
    UINT height_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
};

} // namespace plat::gld3d
