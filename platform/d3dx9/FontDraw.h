// Drawing text quads on a device while keeping the device's state: the states
// a font sets are read first and put back afterwards.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <vector>

namespace plat::d3dx {

struct TextVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Draws the quads (six vertices each) with the texture, blended by its alpha
// and modulated by the vertex colour, then restores what it changed.
void DrawTextQuads(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                   const std::vector<TextVertex>& vertices);

} // namespace plat::d3dx
