// GLSL 3.30 text of the fixed-function pipeline for one program key: the
// vertex program (transforms, lighting, fog factor, texture coordinates) and
// the fragment program (texture stages, specular, fog, alpha test).
#pragma once

#include "platform/d3d9/gl/ProgramKey.h"

#include <string>

namespace plat::gld3d {

std::string VertexProgramText(const ProgramKey& key);
std::string FragmentProgramText(const ProgramKey& key);
// Whether the fragment program can do a texture-stage operation.
bool SupportedStageOp(uint8_t op);

} // namespace plat::gld3d
