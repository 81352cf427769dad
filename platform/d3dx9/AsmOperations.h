// The GLSL value of an assembly shader's arithmetic instruction from its
// sources' GLSL values (each a vec4, swizzled and modified already).
#pragma once

#include <string>
#include <vector>

namespace plat::d3dx9 {

// The vec4 the instruction computes; false for an instruction that is not
// plain arithmetic or has too few sources.
bool OperationValue(const std::string& op, const std::vector<std::string>& s, std::string& value);

} // namespace plat::d3dx9
