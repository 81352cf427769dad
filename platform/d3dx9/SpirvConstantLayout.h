// Places the constants of a shader's uniform block in float registers the
// way Direct3D 9 does and describes them for the constant table.
#pragma once

#include "platform/d3d9/ShaderCode.h"
#include "platform/d3dx9/EffectParser.h"
#include "platform/d3dx9/ShaderConstants.h"

#include <spirv_cross_c.h>

#include <string>
#include <vector>

namespace plat::d3dx9 {

struct ConstantLayout {
    std::vector<ShaderConstantInfo> constants;
    std::vector<plat::d3d9::IntegerRegisters> integers;
    uint32_t floatRegisters = 0;
};

// Rewrites the member offsets of the uniform block `block` (its variable and
// struct type) to register × 16. Only the members the shader reads are
// constants; the others follow them, out of the way. False with `errors` set
// when constants overlap or do not fit in `registerLimit` registers.
bool LayOutConstants(spvc_compiler compiler, const spvc_reflected_resource& block,
                     UINT registerLimit, const EffectDescription* declared,
                     ConstantLayout& layout, std::string& errors);

} // namespace plat::d3dx9
