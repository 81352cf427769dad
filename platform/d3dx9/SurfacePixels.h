// Conversion between single pixels of the common uncompressed Direct3D colour
// formats and 32-bit A8R8G8B8 values, shared by the D3DX surface saver and
// the texture fillers.
#pragma once

#include "platform/d3d9/D3D9Formats.h"

#include <cstdint>

namespace plat::d3dx9 {

// Formats the two conversions below handle.
bool IsConvertibleFormat(D3DFORMAT format);
// The pixel at `pixel` as A8R8G8B8; formats without alpha read as opaque.
uint32_t ReadArgb(D3DFORMAT format, const uint8_t* pixel);
// Stores an A8R8G8B8 value at `pixel`, dropping the bits the format lacks.
void WriteArgb(D3DFORMAT format, uint32_t argb, uint8_t* pixel);

} // namespace plat::d3dx9
