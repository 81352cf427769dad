// One entry of a splat texture list: the texture's name, the texture once
// loaded, and two values the terrain does not read.
#pragma once

#include <cstdint>

namespace Quorvane {

class QVTexture;

inline constexpr int32_t kSplatTextures = 256;

struct QV_SPLAT_TEXTURE {
    char name[32];
    QVTexture* texture;
    int32_t values[2];
};

} // namespace Quorvane
