// One page of the terrain's colour texture: its texture, the base texels and
// the copy with the static shadows baked in, and the working fields of the
// software shadow painter.
#pragma once

#include <cstdint>

namespace Quorvane {

class QVTexture;

inline constexpr int32_t kTerrainPages = 256;

struct TerrainPage {
    uint16_t* baseTexels;   // page size squared, without shadows
    uint16_t* staticTexels; // the same with the static shadows
    QVTexture* texture;
    int32_t locked;
    int32_t pitch; // in texels, while locked
    uint16_t* texels;
    int32_t texelBytes; // 2 for 16-bit pages, 4 for 32-bit ones
    int32_t staticShadow;
    int32_t dynamicShadow;
};

// A locked mask texture that software shadows are cut out with: a texel is
// shadowed where the mask's texel is not zero.
struct ShadowMask {
    const uint8_t* bits = nullptr;
    int32_t pitch = 0; // bytes a row
    int32_t width = 0;
    int32_t height = 0;
    int32_t texelBytes = 2;
};

} // namespace Quorvane
