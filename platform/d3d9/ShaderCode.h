// Our compiled shader code: what D3DXCompileShader hands to CreateVertexShader
// and CreatePixelShader. It is a DWORD stream like Direct3D's (a version token
// first, an end token last) carrying the GLSL of the stage and what a backend
// needs to feed it: where each constant's float registers go in the stage's
// uniform block, and the sampler registers it samples (and which of them it
// reads as depth comparisons).
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat::d3d9 {

// One constant: `bytes` bytes from float register `reg` on go to byte
// `offset` of the uniform block, as floats or, for integer and boolean
// constants, as whole numbers.
struct ConstantCopy {
    uint32_t offset = 0;
    uint32_t reg = 0;
    uint32_t bytes = 0;
    uint32_t integer = 0;
};

struct ShaderCode {
    DWORD version = 0; // 0xFFFE0200 = vs_2_0, 0xFFFF0300 = ps_3_0...
    std::string glsl;
    uint32_t blockBytes = 0; // size of the uniform block, 0 without one
    std::vector<ConstantCopy> constants;
    uint32_t samplers = 0; // bit per sampler register
    // Of those, the ones read as a depth comparison (shadow samplers).
    uint32_t comparedSamplers = 0;
    // Of those, the ones that read a volume texture when one is bound and a
    // cube map otherwise: their GLSL declares the sampler under
    // "#ifdef QV_VOLUME<n>", which the backend defines for a volume.
    uint32_t volumeOrCube = 0;

    bool IsPixel() const { return (version >> 16) == 0xFFFF; }
};

constexpr DWORD kShaderEndToken = 0x0000FFFF;
constexpr DWORD kVertexVersionTag = 0xFFFE0000;
constexpr DWORD kPixelVersionTag = 0xFFFF0000;

std::vector<DWORD> EncodeShaderCode(const ShaderCode& code);
// The code a DWORD stream holds; nothing for a stream that is not ours or
// whose parts do not agree.
std::optional<ShaderCode> DecodeShaderCode(const DWORD* function);

} // namespace plat::d3d9
