// Places the constants of a shader's uniform block in float registers the
// way Direct3D 9 does, describes them for the constant table and says where
// each one's registers go in the block (which keeps its own layout).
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
    std::vector<plat::d3d9::ConstantCopy> copies;
    uint32_t blockBytes = 0;
};

// Only the members of the uniform block `block` that the shader reads are
// constants. False with `errors` set when constants overlap or do not fit in
// `registerLimit` registers.
bool LayOutConstants(spvc_compiler compiler, const spvc_reflected_resource& block,
                     UINT registerLimit, const EffectDescription* declared, ConstantLayout& layout,
                     std::string& errors);

} // namespace plat::d3dx9
