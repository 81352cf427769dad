// The second half of shader compilation: SPIR-V to GLSL 3.30 for the OpenGL
// device, with Direct3D 9's conventions. Constants are laid out in float
// registers (a register named in the text is kept, the others take the
// lowest free ones, each constant starting a register of its own) and read
// from one uniform block that the device fills from its registers; samplers
// become "qv_sN" for sampler register N ("qv_vsN" for a vertex shader's); vertex inputs read the
// attribute slots of their semantics, and the stages meet through the varyings the device's
// fixed-function programs use as well (see GlslStageGlue.h).
#pragma once

#include "platform/d3d9/ShaderCode.h"
#include "platform/d3dx9/EffectParser.h"
#include "platform/d3dx9/ShaderConstants.h"

#include <string>
#include <vector>

namespace plat::d3dx9 {

struct CompiledShader {
    plat::d3d9::ShaderCode code;
    std::vector<ShaderConstantInfo> constants;
};

// `declared`, when the text could be read as effect text, gives the registers
// named in the text and the constants' initial values. False with `errors`
// set for what the device cannot run.
bool TranslateSpirv(const std::vector<uint32_t>& spirv, DWORD version,
                    const EffectDescription* declared, CompiledShader& out, std::string& errors);

} // namespace plat::d3dx9
