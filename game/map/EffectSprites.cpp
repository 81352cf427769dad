/*
 * Draws a sprite through a replaceable function pointer and reads its first material and frame
 * time straight from the sprite's fields.
 */
#include "game/map/EffectSprites.h"

#include "game/map/GfxSprite.h"

namespace {

void DrawBillboard(GfxSprite& sprite, FixedVec2 at, float scale, int32_t alpha, float height) {
    SpritePlacement placement;
    placement.x = at.x;
    placement.z = at.y;
    placement.scale = scale;
    placement.alpha = alpha;
    placement.height = height;
    GfxSprite::DrawAt(&sprite, 0, placement);
}

} // namespace

EffectSpriteDraw DrawEffectSprite = DrawBillboard;

Quorvane::QVMaterial* SpriteFirstMaterial(const GfxSprite& sprite) {
    // The frame list is empty until a load fills it, and front() on an empty vector is undefined.
    if (sprite.frames.empty() || !sprite.frames.front()) {
        return nullptr;
    }
    return sprite.frames.front()->material;
}

int32_t SpriteFrameTime(const GfxSprite& sprite) {
    return sprite.value;
}
