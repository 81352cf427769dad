/*
 * Draws sprites as flat quads, standing in the world or laid over the screen. The draw methods
 * check that the frame can be drawn, point the entity at the frame's object, write corners and
 * texture coordinates, and hand the entity to the engine. Packed sprites share one effect quad;
 * while it renders, the staging state tells StageSpriteEffect which page rectangles to layer on
 * it. Quads and material alpha stay in the frames after a draw, so a later draw must reset what it
 * depends on.
 */
#include "game/map/SpriteDraw.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/GroundHeight.h"
#include "game/map/PackedSprite.h"
#include "game/map/SpriteTables.h"

#include <cmath>

const double kSpriteNearLimitSq = (100.0 / 16.0) * (100.0 / 16.0);
bool LastSpriteDrawn = false;

namespace {

using Quorvane::D3DRENDERSTRUCT;
using Quorvane::QVEntity;

constexpr int32_t kAlphaBlendMethod = 40;
constexpr int32_t kStagingSlots = 3;

// What DrawAtFrame hands the staging callback: the main sprite, its two
// layered extras and the forced frame (-1 outside DrawAtFrame).
struct SpriteStaging {
    // The slots only borrow the sprites and keep their pointers after the draw; a forcedFrame of 0
    // or more is what makes them valid to read.
    GfxSprite* slots[kStagingSlots] = {};
    int32_t forcedFrame = -1;
};
SpriteStaging Staging;

// The sprite quad's corners 1 to 4: bottom left, bottom right, top right,
// top left.
void WriteQuad(QVEntity* entity, float w, float h, const FrameUv& uv) {
    // Entry 0 of each array is a spare, so the vertex numbers 1 to 4 index them directly. Corners
    // lie at plus and minus w and h: a 32 by 64 frame gives a quad 64 wide and 128 high around the
    // entity's position.
    Quorvane::QVSegment* s = entity->object->segments.front().get();
    const float x[5] = {0.0f, -w, w, w, -w};
    const float y[5] = {0.0f, -h, -h, h, h};
    const float u[5] = {0.0f, uv.left, uv.right, uv.right, uv.left};
    const float v[5] = {0.0f, uv.bottom, uv.bottom, uv.top, uv.top};
    for (int32_t k = 1; k < 5; ++k) {
        s->vertices[k].x = x[k];
        s->vertices[k].y = y[k];
    }
    // Texture coordinates are stored per face corner, not per vertex, so each corner pointer is
    // turned back into its vertex index to look up u and v.
    for (int32_t f = 0; f < s->faceCount; ++f) {
        Quorvane::QV_FACE& face = s->faces[f];
        for (int32_t slot = 0; slot < 3; ++slot) {
            const auto k = static_cast<int32_t>(face.corners[slot] - s->vertices);
            face.u[slot] = u[k];
            face.v[slot] = v[k];
        }
    }
}

// Above 1.0 the rectangle lies past the texture's edge: shift it back.
void ShiftIntoTexture(FrameUv& uv) {
    if (uv.left > 1.0f || uv.top > 1.0f || uv.right > 1.0f || uv.bottom > 1.0f) {
        uv.left -= 1.0f;
        uv.top -= 1.0f;
        uv.right -= 1.0f;
        uv.bottom -= 1.0f;
    }
}

bool QuadReady(const QVEntity* entity) {
    return entity && entity->object && !entity->object->segments.empty() &&
           entity->object->segments.front()->vertexCount >= 5;
}

// A packed sprite draws through the shared effect quad, rebuilt when the
// frame's size differs from the quad's.
GfxFrame* UseEffectQuad(GfxSprite* sprite, int32_t n, bool exactEdges) {
    GfxFrame* effect = SpriteEffectFrame;
    if (!effect || !effect->object) {
        return nullptr;
    }
    sprite->entity->object = effect->object;
    const PackedPoint& size =
        sprite->packedSprite->sizes[static_cast<size_t>(sprite->baseFrame + n)];
    // The effect frame remembers the size last written, so packed frames of equal size reuse the
    // quad. The new size is stored first because ComputeFrameUv reads it from the frame.
    if (effect->quadWidth != size.x || effect->quadHeight != size.y) {
        effect->quadWidth = size.x;
        effect->quadHeight = size.y;
        SetSpriteQuad(sprite->entity, *effect, n, 0, 0, exactEdges);
    }
    return effect;
}

// The frame the entity draws for frame n, its quad set when needed.
GfxFrame* UseFrame(GfxSprite* sprite, int32_t n, bool rebuildQuad) {
    GfxFrame* frame = GfxSprite::GetFrame(sprite, n);
    sprite->entity->object = frame->object;
    if (sprite->packedSprite) {
        return UseEffectQuad(sprite, n, true);
    }
    // Only a lone frame with a share count of 0 and a zero origin may keep the quad it has;
    // otherwise the object may still show another frame's rectangle. DrawStretched and DrawSubRect
    // write to the same object, and rebuildQuad forces it to be rewritten afterwards.
    const bool keepOwnQuad = sprite->variants == 1 && sprite->directions == 1 && n == 0 &&
                             !rebuildQuad && frame->shareCount == 0 && sprite->originX == 0 &&
                             sprite->originY == 0;
    if (!keepOwnQuad) {
        frame->quadWidth = sprite->loadedFrameWidth;
        frame->quadHeight = sprite->loadedFrameHeight;
        SetSpriteQuad(sprite->entity, *frame, n, sprite->originX, sprite->originY, true);
    }
    return frame;
}

FixedPos Scaled16(FixedPos d) {
    const FixedPos s = FixedPos::DivInt(d, 16);
    return FixedMul(s, s);
}

// Squared distance from the game camera, on coordinates divided by 16.
FixedPos CameraDistanceSq(const SpritePlacement& at) {
    // Without a camera the distance is zero, which is under the near limit, so DrawAt then draws
    // only forced sprites.
    const Quorvane::QVCamera* camera = QV.gameEngine.camera;
    if (!camera) {
        return FixedPos{};
    }
    const FixedPos dx = at.x - FixedPos::FromFloat(camera->position.x);
    const FixedPos dz = at.z - FixedPos::FromFloat(camera->position.z);
    return Scaled16(dx) + Scaled16(dz);
}

float PlacementHeight(const GfxSprite* sprite, const SpritePlacement& at) {
    if (at.height != -1.0f) {
        return at.height + static_cast<float>(sprite->heightOffset);
    }
    FixedPos ground;
    GroundHeightAt(TheMap, ground, FixedVec2{at.x, at.z});
    const float g = FixedPos::ToFloat(ground) + at.heightOffset;
    // The quad extends both ways from its centre, so the centre is raised by the frame height to
    // bring the lower edge to the ground. Ground 10, frame height 32, scale 0.5 and a sprite
    // offset of 2 give 28.
    if (at.scale != 0.0f) {
        return g + static_cast<float>(sprite->frameHeight) * at.scale +
               static_cast<float>(sprite->heightOffset);
    }
    return g + static_cast<float>(sprite->frameHeight + sprite->heightOffset);
}

void ApplyScale(GfxSprite* sprite, float scale) {
    float s = 0.0f;
    // A scale of 0 means none given. Placement scale 2 on sprite scale 0.5 gives 1; without a
    // placement scale only a packed sprite applies its own. If none results, the entity keeps the
    // scale it has.
    if (scale != 0.0f) {
        s = sprite->scale != 0.0f ? scale * sprite->scale : scale;
    } else if (sprite->packedSprite && sprite->scale != 0.0f) {
        s = sprite->scale;
    }
    if (s != 0.0f) {
        sprite->entity->SetScale(D3DXVECTOR3(s, s, s));
    }
}

void SetBlend(GfxFrame* frame, int32_t alpha) {
    frame->material->SetRenderMethod(kAlphaBlendMethod);
    frame->material->SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

bool OutsideMap(float x, float z) {
    const auto size = static_cast<float>(MapSize);
    return x < 0.0f || x >= size || z < 0.0f || z >= size;
}

// Fades the frame by distance; false when the sprite is too far to draw.
bool FadeByDistance(GfxFrame* frame, FixedPos d2, const SpritePlacement& at) {
    const FixedPos fadeEnd = OptionLimits.spriteFarSq;
    const FixedPos fadeStart = OptionLimits.spriteNearSq;
    if (d2 >= fadeEnd && !at.force) {
        return false;
    }
    if (d2 <= fadeStart || at.force) {
        // The material keeps its alpha between draws, so one left faded by an earlier distant draw
        // must be set back here, as DrawAt sets nothing for 255. An alpha of 254 also becomes 255;
        // other values stay as DrawAt set them.
        if (at.alpha == 254 || at.alpha == 255) {
            SetBlend(frame, 255);
        }
        return true;
    }
    // The fade is linear in the squared distance and replaces the placement's alpha. With a start
    // of 245 and an end of 500 the factor is 1, so 400 gives alpha 100.
    const double left = FixedPos::ToDouble(fadeEnd - d2);
    SetBlend(frame, static_cast<int32_t>(std::floor(left * SpriteFadeFactor)));
    return true;
}

void LayerOfSlot(D3DRENDERSTRUCT* record, int32_t i, GfxSprite* sprite, float ew) {
    // Cleared first so that the early return leaves the layer empty; a null extra, or one that is
    // not packed, is passed over this way.
    record->layerTextures[i] = nullptr;
    const int32_t k = Staging.forcedFrame;
    const PackedSprite* packed = sprite ? sprite->packedSprite : nullptr;
    GfxFrame* page = packed ? GfxSprite::GetFrame(sprite, k) : nullptr;
    if (!page || !page->texture || page->texture->width < 1 || page->texture->height < 1) {
        return;
    }
    const auto j = static_cast<size_t>(sprite->baseFrame + k);
    const PackedRect& rect = packed->rects[j];
    const PackedPoint& trim = packed->trims[j];
    const auto pw = static_cast<float>(page->texture->width);
    const auto ph = static_cast<float>(page->texture->height);
    record->layerTextures[i] = page->texture;
    // Both ratios, like the positions below, are based on the effect texture's width. Width 256
    // and a page of 1024 by 512 give 0.25 and 0.5; a trim of 10 against a rectangle starting at
    // 138 gives position -0.5.
    record->layerScales[i][0] = ew / pw;
    record->layerScales[i][1] = ew / ph;
    record->layerPositions[i][0] = static_cast<float>(trim.x - rect.left) / ew;
    record->layerPositions[i][1] = static_cast<float>(trim.y - rect.top) / ew;
    record->layerLimits[i][0] = static_cast<float>(rect.left) / pw;
    record->layerLimits[i][1] = static_cast<float>(rect.top) / pw;
    record->layerLimits[i][2] = static_cast<float>(rect.right) / pw;
    record->layerLimits[i][3] = static_cast<float>(rect.bottom) / pw;
}

float AlphaFactor(const Quorvane::QVMaterial* material) {
    return material ? 1.0f - material->diffuse[3] / 255.0f : 0.0f;
}

void ClearLayers(D3DRENDERSTRUCT* record) {
    for (Quorvane::QVTexture*& layer : record->layerTextures) {
        layer = nullptr;
    }
}

struct ScreenRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

// Screen position of a transformed sprite corner, rounded up.
void CornerOnScreen(const Quorvane::QV_VERTEX_DATA& d, long& x, long& y) {
    const Quorvane::QVViewport& port = *QV.activeViewport;
    x = static_cast<long>(std::ceil(port.centreX + d.cameraX * d.reciprocalZ * port.halfWidth));
    y = static_cast<long>(std::ceil(port.centreY - d.cameraY * d.reciprocalZ * port.halfHeight));
}

// The screen rectangle of the entity's quad after its transform.
ScreenRect ProjectedFrameRect(const QVEntity* entity) {
    const Quorvane::QV_VERTEX_DATA* data = entity->object->segments.front()->vertexData;
    ScreenRect r;
    long x1 = 0;
    long y1 = 0;
    // Corners 1 and 3 are diagonal opposites, so two points are enough. Each maximum is taken
    // before the minimum overwrites the value it compares with.
    CornerOnScreen(data[1], r.left, r.top);
    CornerOnScreen(data[3], x1, y1);
    r.right = std::max(r.left, x1);
    r.left = std::min(r.left, x1);
    r.bottom = std::max(r.top, y1);
    r.top = std::min(r.top, y1);
    return r;
}

} // namespace

FrameUv ComputeFrameUv(const GfxFrame& frame, int32_t n, int32_t x0, int32_t y0, bool exactEdges) {
    const int32_t w = frame.quadWidth;
    const int32_t h = frame.quadHeight;
    const int32_t tw = frame.texture ? frame.texture->width : 0;
    const int32_t th = frame.texture ? frame.texture->height : 0;
    int64_t x = x0;
    int64_t y = y0;
    // The frame's place is first counted along one endless row, then folded at the last whole
    // frame that fits. Frame 5 of size 64 by 32 in a texture 256 wide starts at 320, which folds
    // to x 64, y 32. A texture narrower than a frame gives row 0, which must not be divided by.
    if (!frame.packedPage && w > 0) {
        x = x0 + int64_t{w} * (n - frame.baseIndex);
        const int64_t row = int64_t{w} * (tw / w);
        if (row > 0 && x >= row) {
            y += (x / row) * h;
            x %= row;
        }
    }
    // Left and top sample the centre of the first pixel. For x 64 and width 64, exact edges end at
    // 127.5, the centre of the last pixel; otherwise the end is 128.5, the centre of the next one.
    const float edge = exactEdges ? -0.5f : 0.5f;
    const auto ftw = static_cast<float>(tw);
    const auto fth = static_cast<float>(th);
    FrameUv uv{(static_cast<float>(x) + 0.5f) / ftw, (static_cast<float>(y) + 0.5f) / fth,
               (static_cast<float>(x + w) + edge) / ftw, (static_cast<float>(y + h) + edge) / fth};
    ShiftIntoTexture(uv);
    return uv;
}

void SetSpriteQuad(QVEntity* entity, const GfxFrame& frame, int32_t n, int32_t x0, int32_t y0,
                   bool exactEdges) {
    if (QuadReady(entity)) {
        WriteQuad(entity, static_cast<float>(frame.quadWidth), static_cast<float>(frame.quadHeight),
                  ComputeFrameUv(frame, n, x0, y0, exactEdges));
    }
}

void SetSpriteQuadFromRect(QVEntity* entity, int32_t w, int32_t h, const GfxFrame& frame, int32_t x,
                           int32_t y) {
    if (!QuadReady(entity) || !frame.texture) {
        return;
    }
    const auto tw = static_cast<float>(frame.texture->width);
    const auto th = static_cast<float>(frame.texture->height);
    FrameUv uv{(static_cast<float>(x) + 0.5f) / tw, (static_cast<float>(y) + 0.5f) / th,
               static_cast<float>(x + w) / tw, static_cast<float>(y + h) / th};
    ShiftIntoTexture(uv);
    WriteQuad(entity, static_cast<float>(w), static_cast<float>(h), uv);
}

bool GfxSprite::CanDraw(const GfxSprite* sprite, int32_t n) {
    // Once this has passed, callers use the frame's object, texture and material without testing
    // them again, so a check dropped here becomes a null access there.
    if (!sprite || !sprite->entity || !QuadReady(sprite->entity) || n < 0) {
        return false;
    }
    const GfxFrame* frame = GetFrame(sprite, n);
    if (!frame || !frame->texture || !frame->material || !frame->object) {
        return false;
    }
    if (sprite->packedSprite) {
        const PackedPoint& size =
            sprite->packedSprite->sizes[static_cast<size_t>(sprite->baseFrame + n)];
        return size.x >= 1 && size.y >= 1;
    }
    // With 0 directions or variants frame 0 is still allowed; 8 directions and 4 variants allow 0
    // to 31. The width test ensures at least one frame per row in ComputeFrameUv.
    return n < std::max(1, sprite->directions * sprite->variants) &&
           sprite->loadedFrameWidth >= 1 && sprite->loadedFrameHeight >= 1 &&
           sprite->loadedFrameWidth <= frame->texture->width;
}

GfxFrame* GfxSprite::SelectFrame(GfxSprite* sprite, int32_t n, bool exactEdges) {
    if (!CanDraw(sprite, n)) {
        return nullptr;
    }
    GfxFrame* frame = GetFrame(sprite, n);
    sprite->entity->object = frame->object;
    if (sprite->packedSprite) {
        return UseEffectQuad(sprite, n, exactEdges);
    }
    frame->quadWidth = sprite->loadedFrameWidth;
    frame->quadHeight = sprite->loadedFrameHeight;
    SetSpriteQuad(sprite->entity, *frame, n, sprite->originX, sprite->originY, exactEdges);
    return frame;
}

float GfxSprite::DrawAt(GfxSprite* sprite, int32_t n, const SpritePlacement& at) {
    ++App.spriteDrawCalls;
    LastSpriteDrawn = false;
    // A packed sprite needs its staging set while it renders, so the draw goes through
    // DrawAtFrame, which calls back here. For n of 0 or more, forcedFrame then lets the second
    // call go on below.
    if (sprite->packedSprite && Staging.forcedFrame < 0) {
        GfxSprite* const none[2] = {nullptr, nullptr};
        return DrawAtFrame(sprite, none, n, at);
    }
    float h = PlacementHeight(sprite, at);
    const FixedPos d2 = CameraDistanceSq(at);
    // The height is returned whether or not anything was drawn; LastSpriteDrawn tells the two
    // cases apart.
    if ((FixedPos::ToDouble(d2) < kSpriteNearLimitSq && !at.force) || !CanDraw(sprite, n)) {
        return h;
    }
    GfxFrame* frame = UseFrame(sprite, n, at.rebuildQuad);
    if (!frame) {
        return h;
    }
    if (at.standOnBase) {
        h += static_cast<float>(sprite->frameHeight);
    }
    // For a packed sprite this is the effect frame's material, whose alpha StageSpriteEffect
    // reads. It comes before FadeByDistance, which may overwrite it.
    if (at.alpha != 255) {
        SetBlend(frame, at.alpha);
    }
    ApplyScale(sprite, at.scale);
    const float x = FixedPos::ToFloat(at.x);
    const float z = FixedPos::ToFloat(at.z);
    sprite->entity->SetPosition(D3DXVECTOR3(x, h, z));
    if (at.standOnBase && OptionValue("wraptrees") == 0 && OutsideMap(x, z)) {
        return h;
    }
    if (!FadeByDistance(frame, d2, at)) {
        return h;
    }
    sprite->entity->Transform();
    if (sprite->entity->visible) {
        sprite->entity->Render();
        if (sprite->entity->entityData[Quorvane::kSoftwareDrawnWord]) {
            ++App.spritesDrawn;
            LastSpriteDrawn = true;
        }
    }
    return h;
}

float GfxSprite::DrawAtFrame(GfxSprite* sprite, GfxSprite* const extras[2], int32_t n,
                             const SpritePlacement& at) {
    // Staging must be complete before DrawAt, since the callback reads it while the sprite
    // renders. Null extras are allowed. Putting forcedFrame back to -1 afterwards makes triangles
    // of later sprites use their own material again.
    Staging.slots[0] = sprite;
    Staging.slots[1] = extras[0];
    Staging.slots[2] = extras[1];
    Staging.forcedFrame = n;
    const float h = DrawAt(sprite, n, at);
    Staging.forcedFrame = -1;
    return h;
}

void StageSpriteEffect(D3DRENDERSTRUCT* record) {
    ClearLayers(record);
    if (!QV.spriteEffectOn) {
        record->effectTexture = nullptr;
        return;
    }
    const GfxFrame* effect = SpriteEffectFrame;
    const GfxSprite* main = Staging.slots[0];
    // The width test guards the divisions in LayerOfSlot. Without staging, or with a main sprite
    // that is not packed, the record gets its own material's first texture and alpha.
    if (Staging.forcedFrame >= 0 && main && main->packedSprite && effect && effect->texture &&
        effect->texture->width > 0) {
        record->effectTexture = effect->texture;
        record->alphaScale = AlphaFactor(effect->material);
        const auto ew = static_cast<float>(effect->texture->width);
        for (int32_t i = 0; i < kStagingSlots; ++i) {
            LayerOfSlot(record, i, Staging.slots[i], ew);
        }
        return;
    }
    const Quorvane::QVMaterial* material = record->material;
    record->effectTexture = material ? material->textures[0] : nullptr;
    record->alphaScale = AlphaFactor(material);
}

void GfxSprite::DrawOverlay(GfxSprite* sprite, const SpriteRect& rect, int32_t n, float depth) {
    if (SelectFrame(sprite, n, false)) {
        sprite->entity->ShowOverlayExact(rect.left, rect.top, rect.right, rect.bottom, depth);
    }
}

void GfxSprite::DrawStretched(GfxSprite* sprite, SpriteRect rect, int32_t sourceX, int32_t sourceY,
                              float depth, bool nativeSize) {
    if (!CanDraw(sprite, 0)) {
        return;
    }
    if (rect.right == rect.left) {
        rect.right = rect.left + sprite->textureWidth;
    }
    if (rect.bottom == rect.top) {
        rect.bottom = rect.top + sprite->textureHeight;
    }
    // These are source pixels: for a target 200 wide and a frame 64 wide, nativeSize stretches 64
    // pixels over it, otherwise 200 are shown one to one.
    const int32_t w = nativeSize ? sprite->frameWidth : rect.right - rect.left;
    const int32_t h = nativeSize ? sprite->frameHeight : rect.bottom - rect.top;
    const GfxFrame* frame = GetFrame(sprite, 0);
    sprite->entity->object = frame->object;
    SetSpriteQuadFromRect(sprite->entity, w, h, *frame, sourceX, sourceY);
    sprite->entity->ShowOverlayExact(rect.left, rect.top, rect.right, rect.bottom, depth);
}

void GfxSprite::DrawSubRect(GfxSprite* sprite, const SpriteRect& source, const SpriteRect& dest,
                            float depth) {
    if (!CanDraw(sprite, 0)) {
        return;
    }
    const GfxFrame* frame = GetFrame(sprite, 0);
    sprite->entity->object = frame->object;
    SetSpriteQuadFromRect(sprite->entity, source.right - source.left, source.bottom - source.top,
                          *frame, source.left, source.top);
    sprite->entity->ShowOverlayExact(dest.left, dest.top, dest.right, dest.bottom, depth);
}

bool GfxSprite::HitTest(GfxSprite* sprite, float height, FixedPos& distance, int32_t inflate,
                        POINT point, FixedVec2 position) {
    distance = FixedPos{};
    if (!SelectFrame(sprite, 0, true) || !QV.activeViewport) {
        return false;
    }
    // The normalized direction from the camera's ground point serves as the facing for PointRight,
    // which shifts by half the frame width less 5, so 27 for 64. The entity stays at the shifted
    // place after the test.
    FixedVec2 d = position - TheMap.cameraGround;
    FixedVec2::Normalize(d);
    const FixedVec2 p = FixedPose::PointRight(FixedPose{position, d},
                                              FixedPos::FromInt(sprite->frameWidth / 2 - 5));
    sprite->entity->SetPosition(
        D3DXVECTOR3(FixedPos::ToFloat(p.x), height, FixedPos::ToFloat(p.y)));
    sprite->entity->Transform();
    if (!sprite->entity->visible || !IsInViewQuad(TheMap, p)) {
        return false;
    }
    const ScreenRect r = ProjectedFrameRect(sprite->entity);
    // Left and top edges count as hits, right and bottom do not: edges 100 and 140 with inflate 3
    // accept x from 97 to 142.
    if (point.x < r.left - inflate || point.x >= r.right + inflate || point.y < r.top - inflate ||
        point.y >= r.bottom + inflate) {
        return false;
    }
    const FixedPos dx = position.x - TheMap.cameraGround.x;
    distance = dx < FixedPos{} ? -dx : dx;
    return true;
}
