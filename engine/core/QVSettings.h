// Engine switches held by the hub, with their defaults.
#pragma once

#include <cstdint>

namespace Quorvane {

struct QVSettings {
    // Depth sort of translucent triangles: 0 none, 1 farthest vertex, 2 nearest,
    // 3 mean of the three depths.
    uint8_t alphaSortMode = 3;
    // Informational and diagnostic log lines are written only when on.
    int32_t verboseLog = 0;
    int32_t vertexShaders = 1;
    int32_t pixelShaders = 1;
    int32_t textureReduction = -1;
    uint8_t keepPalette = 1;
    float minTextureCoordinate = 0.0f;
    float maxTextureCoordinate = 1.0f;
    uint8_t mirrored = 0;
    // While a reflection is drawn: -1 with the mirror offset twice the
    // water's height; 1 and 0 otherwise.
    float mirrorScale = 1.0f;
    float mirrorOffset = 0.0f;
    uint8_t failOnMissingTexture = 0;
    uint8_t secondaryProjection = 0;
    float secondaryCentreX = 0.0f;
    float secondaryCentreY = 0.0f;
    float secondaryScaleX = 0.0f;
    float secondaryScaleY = 0.0f;
    int32_t indices32 = 0;
    int32_t nPatches = 0;
    int32_t pipelineMode = 1;
    int32_t writeOnlyBuffers = 0;
    int32_t terrainPatchSize = 32;
    int32_t terrainPatchSizeSmall = 8;
    int32_t boundsTransform[2] = {0, 0};
};

} // namespace Quorvane
