// Programs for draws with shaders, one per pair of a vertex and a pixel
// stage: a compiled shader's GLSL, or the fixed-function program's stage for
// the side without a shader (then the fixed-function key shapes it). The
// constant registers reach the shaders through two uniform blocks (binding 0
// for the vertex stage, 1 for the pixel stage); sampler register N samples
// texture unit N. Wrapped coordinate sets pass through the fixed-function
// geometry program between the two stages.
#pragma once

#include "platform/d3d9/ShaderCode.h"
#include "platform/d3d9/gl/GlProgramCache.h"

#include <array>
#include <unordered_map>

namespace plat::gld3d {

struct GlShadedProgram {
    GlProgram fixed; // the program, with the fixed-function uniforms it has
    int alphaFunc = -1;
    int fog = -1;
    int pointSprite = -1;
    // The integer and flag registers of assembly shaders, [0] for the vertex
    // stage and [1] for the pixel stage, with the values last sent.
    int integers[2] = {-1, -1};
    int flags[2] = {-1, -1};
    mutable std::array<std::array<int, 64>, 2> sentIntegers{};
    mutable std::array<std::array<int, 16>, 2> sentFlags{};
    uint32_t targets = 1; // render targets the pixel stage writes, bit n for COLORn
    // The values last set to alphaFunc and fog (OpenGL starts them at 0).
    mutable int sentAlphaFunc = 0;
    mutable int sentFog = 0;
    mutable int sentPointSprite = 0;
};

// A shader bound for a draw: its code and the device object's serial number.
struct BoundShader {
    const plat::d3d9::ShaderCode* code = nullptr;
    uint32_t id = 0;
};

// The coordinate sets D3DRS_WRAP0..7 wrap, as the geometry program's key:
// stage n wraps set n. No wrapPrimitive when nothing is wrapped or the draw
// has points.
ProgramKey ShadedWrapKey(const plat::memd3d::DeviceState& state, D3DPRIMITIVETYPE type);

constexpr unsigned kVertexConstantBinding = 0;
constexpr unsigned kPixelConstantBinding = 1;

class GlShaderPrograms {
public:
    GlShaderPrograms() = default;
    GlShaderPrograms(const GlShaderPrograms&) = delete;
    GlShaderPrograms& operator=(const GlShaderPrograms&) = delete;
    ~GlShaderPrograms();

    // The program for the pair, built on first use; null (logged once) when
    // it does not build. `key` matters only for a side without a shader;
    // `wrap` gives the wrapped coordinate sets (its stages' wrap, see
    // ShadedWrapKey).
    // `volumes` has a bit for each of the pixel shader's volume-or-cube
    // samplers that has a volume texture bound.
    const GlShadedProgram* Find(const BoundShader& vertex, const BoundShader& pixel,
                                const ProgramKey& key, const ProgramKey& wrap,
                                uint32_t volumes = 0);

private:
    struct Key {
        uint32_t vertex = 0;
        uint32_t pixel = 0;
        ProgramKey fixed;
        ProgramKey wrap;
        uint32_t volumes = 0;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };

    std::unordered_map<Key, GlShadedProgram, KeyHash> programs_;
};

} // namespace plat::gld3d
