// What of the device state shapes the generated fixed-function program: the
// vertex layout, lighting, fog, alpha test and the texture stages. Two draws
// with equal keys share one program; everything else (matrices, colours,
// reference values) goes in uniforms.
#pragma once

#include "platform/d3d9/gl/GlVertexLayout.h"
#include "platform/d3d9/memory/DeviceState.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace plat::gld3d {

constexpr UINT kMaxLights = 8;
constexpr UINT kStages = 8;
// Vertex texture sampler n is read from texture unit kVertexSamplerUnit + n.
constexpr UINT kVertexSamplers = 4;
constexpr UINT kVertexSamplerUnit = kStages;

// A depth texture read by fixed function: three coordinates, the third
// compared with the stored depth.
inline constexpr uint8_t kDepthCompareSampler = 5;

struct StageKey {
    uint8_t colourOp = 0; // 0 ends the stages (D3DTOP_DISABLE)
    uint8_t colourArg0 = 0;
    uint8_t colourArg1 = 0;
    uint8_t colourArg2 = 0;
    uint8_t alphaOp = 0;
    uint8_t alphaArg0 = 0;
    uint8_t alphaArg1 = 0;
    uint8_t alphaArg2 = 0;
    uint8_t texCoordSet = 0;
    uint8_t texCoordGen = 0;    // D3DTSS_TCI_* >> 16
    uint8_t texCoordSize = 0;   // components the set has (or 3 when generated)
    uint8_t transformCount = 0; // D3DTTFF_COUNTn, 0 without a transform
    uint8_t projected = 0;
    uint8_t textured = 0; // a texture is bound
    uint8_t resultTemp = 0;
    uint8_t wrap = 0;    // D3DWRAP_* of the coordinate set: interpolate the short way round
    uint8_t sampler = 0; // 2, 3 (volume) or 4 (cube) coordinates read, or a depth compare
};

// Only bytes, so the key compares and hashes as memory.
struct ProgramKey {
    uint8_t pretransformed = 0;
    uint8_t hasNormal = 0;
    uint8_t hasDiffuse = 0;
    uint8_t hasSpecular = 0;
    uint8_t lighting = 0;
    uint8_t localViewer = 0;
    uint8_t specularEnable = 0;
    uint8_t diffuseSource = 0; // D3DMCS_*, material when the vertex lacks the colour
    uint8_t ambientSource = 0;
    uint8_t specularSource = 0;
    uint8_t emissiveSource = 0;
    std::array<uint8_t, kMaxLights> lightTypes{}; // 0 = no light in that slot
    uint8_t fogMode = 0;                          // D3DFOG_*, 0 = no fog
    uint8_t fogPerPixel = 0;                      // table fog
    uint8_t fogFromSpecular = 0;                  // the vertex supplies the fog factor
    uint8_t alphaFunc = 0;                        // 0 = no alpha test
    uint8_t clipPlanes = 0;                       // bit per enabled plane
    uint8_t rangeFog = 0;                         // vertex fog by distance, not depth
    uint8_t points = 0;                           // a point list: the program sets the size
    uint8_t pointSprite = 0;                      // stages read the sprite's own coordinates
    uint8_t pointScale = 0;                       // size scaled by the distance to the eye
    uint8_t pointSizeFromVertex = 0;
    uint8_t wrapPrimitive = 0; // 2 lines, 3 triangles: wrapped sets need a geometry stage
    uint8_t blendMatrices = 0; // world matrices blended per vertex, 0 without blending
    uint8_t blendIndexed = 0;  // 1: the vertex names them; 2: as colour bytes
    std::array<StageKey, kStages> stages{};

    bool operator==(const ProgramKey& other) const;
};

struct ProgramKeyHash {
    size_t operator()(const ProgramKey& key) const;
};

// What each stage's bound texture is: 0 none, else its coordinate count as
// StageKey::sampler.
using StageSamplers = std::array<uint8_t, kStages>;

// The key for a draw of primitives of `type`; false, with the reason logged,
// for a state the generated programs cannot do.
bool MakeProgramKey(const plat::memd3d::DeviceState& state, const VertexLayout& layout,
                    D3DPRIMITIVETYPE type, const StageSamplers& samplers, ProgramKey& key);

} // namespace plat::gld3d
