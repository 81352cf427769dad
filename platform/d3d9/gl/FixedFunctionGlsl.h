// GLSL 3.30 text of the fixed-function pipeline for one program key: the
// vertex program (transforms, lighting, fog factor, texture coordinates) and
// the fragment program (texture stages, specular, fog, alpha test).
#pragma once

#include "platform/d3d9/gl/ProgramKey.h"

#include <string>

namespace plat::gld3d {

std::string VertexProgramText(const ProgramKey& key);
// The geometry program that wraps texture coordinates the short way round
// over each primitive (key.wrapPrimitive not 0).
std::string GeometryProgramText(const ProgramKey& key);
std::string FragmentProgramText(const ProgramKey& key);
// The values passed between the programs, as an interface block.
std::string VaryingBlock(const char* qualifier, const char* instance);
// Whether the fragment program can do a texture-stage operation.
bool SupportedStageOp(uint8_t op);

} // namespace plat::gld3d
