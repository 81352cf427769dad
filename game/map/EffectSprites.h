// What puffs and terrain markers take from a table sprite: the material of
// its first frame, its frame time and a billboard draw. Frames, frame times
// and drawing belong to the sprite tables; until their loader fills them in
// here a sprite gives no material, no frame time and draws nothing (logged
// once each).
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstdint>

struct GfxSprite;
namespace Quorvane {
class QVMaterial;
}

Quorvane::QVMaterial* SpriteFirstMaterial(const GfxSprite& sprite);
// Ticks per animation frame; a terrain marker's spin period.
int32_t SpriteFrameTime(const GfxSprite& sprite);

// Draws frame 0 of the sprite as a billboard at the map point with the scale,
// alpha (0-255) and absolute height, not forced.
using EffectSpriteDraw = void (*)(GfxSprite& sprite, FixedVec2 at, float scale, int32_t alpha,
                                  float height);
// The sprite drawing puts its draw here.
extern EffectSpriteDraw DrawEffectSprite;
