// The uniforms of a generated program from the device state: matrices,
// viewport, material and lights (in view space), fog, texture factor and the
// alpha reference.
#pragma once

#include "platform/d3d9/gl/GlProgramCache.h"
#include "platform/d3d9/memory/DeviceState.h"

namespace plat::gld3d {

void SetUniforms(const GlProgram& program, const plat::memd3d::DeviceState& state, UINT targetWidth,
                 UINT targetHeight);

// Row-vector product a * b, as Direct3D composes transforms.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);

} // namespace plat::gld3d
