// The render states OpenGL does itself: depth and stencil tests, blending,
// colour writes, culling with Direct3D's winding, fill mode, scissor, viewport
// and its depth range, clip planes.
#pragma once

#include "platform/d3d9/memory/DeviceState.h"

namespace plat::gld3d {

void ApplyFixedStates(const plat::memd3d::DeviceState& state, bool pretransformed);

} // namespace plat::gld3d
