// The values that vertex-shader constants and effect parameters are fed from,
// by the source ids of the model files: the transforms in four forms each,
// lights, camera, material, fog, viewport, clocks wrapped at a period, the
// mouse and random numbers.
#pragma once

#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>

namespace Quorvane {

inline constexpr int32_t kSourceRecordValue = 25;
inline constexpr int32_t kSourcePaletteRows = 41;

// The world, view and projection a value is computed from, and the matrix
// in which products and inverses are built.
struct QVSourceMatrices {
    const D3DXMATRIX& world;
    const D3DXMATRIX& view;
    const D3DXMATRIX& projection;
    D3DXMATRIX& scratch;
};

// Floats a source sends: 16 for a matrix, 12 for the palette rows, 4 for a
// vector, 0 for an id that sends nothing.
long SourceFloats(int32_t source);
// Writes a matrix source's 16 floats; the plain form is transposed when
// `transpose` is set and the transposed form when it is clear. False for
// any other source.
bool SourceMatrix(int32_t source, const QVSourceMatrices& matrices, bool transpose, float* out);
// Writes what a light source (1-24) gives: direction, colour × strength or
// position of a scene light, x, y, z only; nothing past the last light.
void SourceLight(int32_t source, float* out);
// Writes what any other source gives, only the floats it names; time
// sources wrap at `period`.
void SourceVector(int32_t source, float period, float* out);

} // namespace Quorvane
