/*
 * Packs a compiled shader into one DWORD stream and unpacks it again. The layout is a fixed
 * header, four words per constant copy, the GLSL padded to whole words, and the end token. The
 * encoder writes what it is given, while the decoder checks that the parts agree before it returns
 * a result, so a layout change must be made in both.
 */
#include "platform/d3d9/ShaderCode.h"

#include <cstring>

namespace plat::d3d9 {

namespace {

constexpr DWORD kMagic = 0x4C475651; // "QVGL"
constexpr DWORD kMaxWords = 1u << 22;
constexpr DWORD kMaxBlockBytes = 1u << 16;
constexpr DWORD kCopyWords = 4;
// Version, magic, total words, block bytes, samplers (the compared ones in the
// high half), constants, text bytes, the samplers of a volume or a cube map.
constexpr DWORD kHeaderWords = 8;

bool KnownVersion(DWORD version) {
    const DWORD tag = version & 0xFFFF0000;
    return (tag == kVertexVersionTag || tag == kPixelVersionTag) && (version & 0xFFFF) >= 0x100 &&
           (version & 0xFFFF) <= 0x3FF;
}

} // namespace

std::vector<DWORD> EncodeShaderCode(const ShaderCode& code) {
    // Adding 4 rather than 3 leaves at least one zero byte after the text: 3 bytes take one word,
    // 4 bytes take two.
    const size_t textWords = (code.glsl.size() + 4) / 4;
    std::vector<DWORD> words{code.version,
                             kMagic,
                             0,
                             code.blockBytes,
                             (code.comparedSamplers << 16) | (code.samplers & 0xFFFF),
                             static_cast<DWORD>(code.constants.size()),
                             static_cast<DWORD>(code.glsl.size()),
                             code.volumeOrCube};
    for (const ConstantCopy& c : code.constants) {
        words.insert(words.end(), {c.offset, c.reg, c.bytes, c.integer});
    }
    const size_t text = words.size();
    words.resize(text + textWords, 0);
    std::memcpy(words.data() + text, code.glsl.data(), code.glsl.size());
    words.push_back(kShaderEndToken);
    // The total can be filled in only now, once the end token is in; it counts every word, header
    // included.
    words[2] = static_cast<DWORD>(words.size());
    return words;
}

std::optional<ShaderCode> DecodeShaderCode(const DWORD* function) {
    // The tests run left to right, so a null pointer is never read and the second word is read
    // only after a known version.
    if (!function || !KnownVersion(function[0]) || function[1] != kMagic) {
        return std::nullopt;
    }
    const DWORD total = function[2];
    // The smallest stream is the header, one text word and the end token. The total is bounded
    // before it serves as an index.
    if (total < kHeaderWords + 2 || total > kMaxWords || function[total - 1] != kShaderEndToken) {
        return std::nullopt;
    }
    ShaderCode code;
    code.version = function[0];
    code.blockBytes = function[3];
    code.samplers = function[4] & 0xFFFF;
    code.comparedSamplers = function[4] >> 16;
    const uint64_t copies = function[5];
    const uint64_t textBytes = function[6];
    code.volumeOrCube = function[7];
    // Sums are done in 64 bits, so a huge copy count cannot wrap round and match the total.
    const uint64_t text = kHeaderWords + kCopyWords * copies;
    // Compared and volume-or-cube samplers must be among the sampled ones, and the parts must add
    // up to exactly the stated total, which keeps the reads below inside it.
    if (code.blockBytes > kMaxBlockBytes || (code.comparedSamplers & ~code.samplers) ||
        (code.volumeOrCube & ~code.samplers) || text + (textBytes + 4) / 4 + 1 != total) {
        return std::nullopt;
    }
    for (uint64_t i = 0; i < copies; ++i) {
        const DWORD* w = function + kHeaderWords + kCopyWords * i;
        const ConstantCopy c{w[0], w[1], w[2], w[3]};
        // A copy must end within the uniform block and cover whole 4-byte values.
        if (uint64_t{c.offset} + c.bytes > code.blockBytes || c.bytes % 4 != 0) {
            return std::nullopt;
        }
        code.constants.push_back(c);
    }
    code.glsl.assign(reinterpret_cast<const char*>(function + text), textBytes);
    if (code.glsl.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return code;
}

} // namespace plat::d3d9
