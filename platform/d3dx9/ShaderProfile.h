// Shader profiles ("vs_2_0", "ps_3_0"...) and the version tokens they stand for.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <string_view>

namespace plat::d3dx9 {

// The version token of a known profile (0xFFFE0200 for "vs_2_0"; letters
// after the major version, as in "ps_2_b", count as minor 1), or 0.
DWORD ShaderVersionToken(std::string_view profile);

} // namespace plat::d3dx9
