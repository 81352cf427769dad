// The first half of shader compilation: high-level shader text to SPIR-V,
// read the way Direct3D 9 reads it (combined samplers, tex2D and friends,
// POSITION and COLOR semantics), with each interface variable's semantic kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::d3dx9 {

struct HlslSource {
    std::string_view text;
    std::string name;       // how messages name the text
    std::string entryPoint; // the function the shader starts in
    bool pixel = false;
};

// False with the compiler's messages in `errors`. The front end runs in a
// child process: a text it does not survive is refused with a message too.
bool CompileHlslToSpirv(const HlslSource& source, std::vector<uint32_t>& spirv,
                        std::string& errors);

} // namespace plat::d3dx9
