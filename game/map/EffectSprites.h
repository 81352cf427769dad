// What puffs and terrain markers take from a table sprite: the material of
// its first frame, its frame time and a billboard draw.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>

struct GfxSprite;
namespace Quorvane {
class QVMaterial;
}

// The material of the sprite's first frame; null when it has none.
Quorvane::QVMaterial* SpriteFirstMaterial(const GfxSprite& sprite);
// Ticks per animation frame; a terrain marker's spin period.
int32_t SpriteFrameTime(const GfxSprite& sprite);

// Draws frame 0 of the sprite as a billboard at the map point with the scale,
// alpha (0-255) and absolute height, not forced.
using EffectSpriteDraw = void (*)(GfxSprite& sprite, FixedVec2 at, float scale, int32_t alpha,
                                  float height);
// The billboard draw puffs use; tests put a recording one here.
extern EffectSpriteDraw DrawEffectSprite;
