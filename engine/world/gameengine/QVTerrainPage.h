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
    int32_t wide; // the locked texels are 32-bit ARGB, not RGB565
    int32_t staticShadow;
    int32_t dynamicShadow;
};

} // namespace Quorvane
