#include "platform/d3d9/ShaderCode.h"

#include <cstring>

namespace plat::d3d9 {

namespace {

constexpr DWORD kMagic = 0x4C475651; // "QVGL"
constexpr DWORD kMaxWords = 1u << 22;
// Version, magic, total words, float registers, samplers, integer runs, text bytes.
constexpr DWORD kHeaderWords = 7;

bool KnownVersion(DWORD version) {
    const DWORD tag = version & 0xFFFF0000;
    return (tag == kVertexVersionTag || tag == kPixelVersionTag) && (version & 0xFFFF) >= 0x100 &&
           (version & 0xFFFF) <= 0x3FF;
}

} // namespace

std::vector<DWORD> EncodeShaderCode(const ShaderCode& code) {
    const size_t textWords = (code.glsl.size() + 4) / 4;
    std::vector<DWORD> words{code.version,
                             kMagic,
                             0,
                             code.floatRegisters,
                             code.samplers,
                             static_cast<DWORD>(code.integers.size()),
                             static_cast<DWORD>(code.glsl.size())};
    for (const IntegerRegisters& run : code.integers) {
        words.push_back(run.first);
        words.push_back(run.count);
    }
    const size_t text = words.size();
    words.resize(text + textWords, 0);
    std::memcpy(words.data() + text, code.glsl.data(), code.glsl.size());
    words.push_back(kShaderEndToken);
    words[2] = static_cast<DWORD>(words.size());
    return words;
}

std::optional<ShaderCode> DecodeShaderCode(const DWORD* function) {
    if (!function || !KnownVersion(function[0]) || function[1] != kMagic) {
        return std::nullopt;
    }
    const DWORD total = function[2];
    if (total < kHeaderWords + 2 || total > kMaxWords || function[total - 1] != kShaderEndToken) {
        return std::nullopt;
    }
    ShaderCode code;
    code.version = function[0];
    code.floatRegisters = function[3];
    code.samplers = function[4];
    const uint64_t runs = function[5];
    const uint64_t textBytes = function[6];
    const uint64_t text = kHeaderWords + 2 * runs;
    if (code.floatRegisters > 8192 || text + (textBytes + 4) / 4 + 1 != total) {
        return std::nullopt;
    }
    for (uint64_t i = 0; i < runs; ++i) {
        const IntegerRegisters run{function[kHeaderWords + 2 * i], function[kHeaderWords + 2 * i + 1]};
        if (uint64_t{run.first} + run.count > code.floatRegisters) {
            return std::nullopt;
        }
        code.integers.push_back(run);
    }
    code.glsl.assign(reinterpret_cast<const char*>(function + text), textBytes);
    if (code.glsl.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return code;
}

} // namespace plat::d3d9
