// Drawing sprites: the frame grid of a texture, the sprite quad's corners
// and texture coordinates, and the render-staging callback through which the
// engine's sprite effect learns which page and rectangle a packed sprite
// shows.
#pragma once

#include <cstdint>

namespace Quorvane {
class QVEntity;
struct D3DRENDERSTRUCT;
} // namespace Quorvane

struct GfxFrame;
struct GfxSprite;

// Texture coordinates of a frame's rectangle.
struct FrameUv {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// Squared distance (on coordinates divided by 16) within which world
// sprites are not drawn.
extern const double kSpriteNearLimitSq;
// Set when the last DrawAt drew its sprite.
extern bool LastSpriteDrawn;

// The rectangle of frame n: frames run left to right from (x0, y0), then a
// row lower, on the frame's quad size; pages and the effect frame keep
// (x0, y0).
FrameUv ComputeFrameUv(const GfxFrame& frame, int32_t n, int32_t x0, int32_t y0, bool exactEdges);
// Writes the quad of frame n into the object the entity draws.
void SetSpriteQuad(Quorvane::QVEntity* entity, const GfxFrame& frame, int32_t n, int32_t x0,
                   int32_t y0, bool exactEdges);
// Writes a quad of w x h showing the texture from pixel (x, y).
void SetSpriteQuadFromRect(Quorvane::QVEntity* entity, int32_t w, int32_t h, const GfxFrame& frame,
                           int32_t x, int32_t y);

// The engine's render-staging callback for every triangle it queues.
void StageSpriteEffect(Quorvane::D3DRENDERSTRUCT* record);
