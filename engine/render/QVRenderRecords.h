// Records of the software face pipeline: the pre-transformed vertex that the
// device draws, one triangle of the alpha list, and the shapes of the
// render-method functions.
#pragma once

#include "engine/core/QVVertex.h"

#include <cstdint>

namespace Quorvane {

class QVMaterial;
class QVTexture;

// Screen position with reciprocal w, diffuse colour, specular colour (its
// alpha carries the fog factor) and one pair of texture coordinates.
struct D3DTLVERTEX_1 {
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};

inline constexpr uint32_t kTLVertexFormat = 0x1C4;
inline constexpr int32_t kTLVertexStride = 32;
// The alpha pass draws at most this many triangles with one call.
inline constexpr int32_t kBatchTriangles = 2048;
// Texture layers of a staged vertex.
inline constexpr int32_t kStagedLayers = 8;

// One triangle of the alpha list: its clipped, projected corners (a
// single-layer material fills only the leading QV_VERTEX_DATA of each), its
// material, and what the sprite effect draws it with (zero unless the host's
// render-staging function fills it).
struct D3DRENDERSTRUCT {
    QV_VERTEX_DATA_STAGED corners[3];
    QVMaterial* material;
    QVTexture* effectTexture;
    QVTexture* layerTextures[3];
    float alphaScale;
    float layerPositions[3][2];
    float layerScales[3][2];
    float layerLimits[3][4];
};

using QVRenderMethod = void (*)();
using QVPixelShaderRenderMethod = void (*)(long flag);
using QVRenderStagingFunction = void (*)(D3DRENDERSTRUCT* record);

} // namespace Quorvane
