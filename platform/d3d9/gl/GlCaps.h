// The capabilities of the OpenGL device: what the current OpenGL context
// offers (texture sizes, point sizes, clip planes, render targets, texture
// units) together with what the backend emulates on it.
#pragma once

#include "platform/d3d9/D3D9.h"

namespace plat::gld3d {

// Every field but DeviceType and AdapterOrdinal, which are left alone.
// Needs a current OpenGL context.
void FillGlCaps(D3DCAPS9& caps);

} // namespace plat::gld3d
