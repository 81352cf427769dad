// Assembly shaders in GLSL: each register becomes a variable (constants are
// read from the stage's uniform block, c0 at its start; def values replace
// theirs), each instruction a statement, and the stage meets the others
// through the same glue as compiled shaders (see GlslStageGlue.h).
#pragma once

#include "platform/d3dx9/AsmShaderParser.h"
#include "platform/d3dx9/SpirvToGlsl.h"

namespace plat::d3dx9 {

// False with `errors` set for an instruction or register the translation
// does not cover.
bool TranslateAsm(const AsmProgram& program, CompiledShader& out, std::string& errors);

} // namespace plat::d3dx9
