// Named sprites: the picture of every figure, flag, tree, marker and screen
// widget. A sprite is a row of the sprite tables (or a screen widget's own
// picture) whose texture loads on first use into a shared frame; it draws as
// a camera-facing billboard in the world or as an overlay on screen.
#pragma once

#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/fixed/FixedVec.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane {
class QVEntity;
class QVMaterial;
class QVObject;
class QVTexture;
struct D3DRENDERSTRUCT;
} // namespace Quorvane

struct PackedSprite;

// One loaded texture with the material and sprite quad that draw it; shared
// by every sprite whose texture resolves to the same path.
struct GfxFrame {
    Quorvane::QVTexture* texture = nullptr;
    Quorvane::QVMaterial* material = nullptr;
    // Holders beyond the first; the last holder to let go releases the frame.
    int32_t shareCount = 0;
    int32_t baseIndex = 0;
    // Highest frame index any holder draws from it.
    int32_t lastIndex = 0;
    // The size the quad and the frame grid are currently built from.
    int32_t quadWidth = 0;
    int32_t quadHeight = 0;
    // Packed pages and the sprite-effect frame: no frame grid.
    uint8_t packedPage = 0;
    // Upper-cased; the frame's key in the texture cache.
    std::string path;
    Quorvane::QVObject* object = nullptr;
};

// Bits of GfxSprite::flags.
enum GfxSpriteFlag : int32_t {
    kSpriteOwnsFrames = 1,
    kSpritePacked = 2,
    kSpriteLoaded = 4,
};

// A screen rectangle in pixels.
struct SpriteRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Where and how a world sprite is drawn; see GfxSprite::DrawAt.
struct SpritePlacement {
    FixedPos x;
    FixedPos z;
    bool standOnBase = false;
    bool force = false;
    float scale = 0.0f;
    int32_t alpha = 255;
    float heightOffset = 0.0f;
    float height = -1.0f;
    bool rebuildQuad = false;
};

struct GfxSprite {
    GfxSprite() = default;
    ~GfxSprite();
    GfxSprite(const GfxSprite&) = delete;
    GfxSprite& operator=(const GfxSprite&) = delete;

    // A picture owned by a screen widget (not in the sprite table), ready
    // for Load with the widget's folder.
    static void InitScreenSprite(GfxSprite* sprite, const std::string& file, int32_t frameWidth,
                                 int32_t frameHeight, int32_t directions, int32_t variants);
    // Loads the texture (or the packed pages) from `folder` and makes the
    // entity; false when there is no frame to draw.
    static bool Load(GfxSprite* sprite, const std::string& folder);
    // Lets go of the entity and the frames; frames held by nobody else are
    // released with their texture and material.
    static void FreeFrames(GfxSprite* sprite);
    // The frame record holding frame `index`, or null.
    static GfxFrame* GetFrame(const GfxSprite* sprite, int32_t index);

    // Draws frame n as a billboard at a map position; returns the height at
    // which it was placed.
    static float DrawAt(GfxSprite* sprite, int32_t n, const SpritePlacement& at);
    // DrawAt with the frame forced and up to two layered extra sprites
    // staged for the sprite effect.
    static float DrawAtFrame(GfxSprite* sprite, GfxSprite* const extras[2], int32_t n,
                             const SpritePlacement& at);
    // Makes frame n the entity's picture; the frame record drawn, or null.
    static GfxFrame* SelectFrame(GfxSprite* sprite, int32_t n, bool exactEdges);
    static void DrawOverlay(GfxSprite* sprite, const SpriteRect& rect, int32_t n, float depth);
    static void DrawStretched(GfxSprite* sprite, SpriteRect rect, int32_t sourceX, int32_t sourceY,
                              float depth, bool nativeSize);
    static void DrawSubRect(GfxSprite* sprite, const SpriteRect& source, const SpriteRect& dest,
                            float depth);
    // Whether the screen point lies over the sprite placed at `position`;
    // `distance` gets |position.x - camera x|.
    static bool HitTest(GfxSprite* sprite, float height, FixedPos& distance, int32_t inflate,
                        POINT point, FixedVec2 position);

    // Whether frame n can be drawn at all: the sprite has an entity and the
    // frame, and its frame size fits its texture.
    static bool CanDraw(const GfxSprite* sprite, int32_t n);

    std::vector<GfxFrame*> frames;
    std::string file;
    int16_t baseFrame = 0;
    int16_t frameWidth = 0;
    int16_t frameHeight = 0;
    int16_t loadedFrameWidth = 0;
    int16_t loadedFrameHeight = 0;
    int16_t originX = 0;
    int16_t originY = 0;
    int16_t textureWidth = 0;
    int16_t textureHeight = 0;
    int16_t variants = 0;
    int16_t directions = 0;
    // The fire frame of a unitpack.csv sprite; -1 for the other tables' rows.
    int16_t unitFrame = -1;
    int32_t flags = 0;
    // Ticks per animation frame (720 for screen sprites).
    int32_t value = 0;
    float scale = 0.0f;
    int32_t heightOffset = 0;
    FixedPos angleStep;
    FixedPos halfAngleStep;
    PackedSprite* packedSprite = nullptr;
    std::string key;
    Quorvane::QVEntity* entity = nullptr;
};

// Adds a further holder of a cached frame (the one that made it is the
// first); a holder listing it already changes nothing.
void HoldFrame(std::vector<GfxFrame*>& holder, GfxFrame* frame);
// Lets go of a frame: the last holder removes it from the texture cache and
// releases its sprite quad (and, with `resources`, its texture and material).
void ReleaseFrame(GfxFrame* frame, bool resources);

// Turns a loaded texture into a drawable frame: material `name` drawing it
// and an exact-size sprite quad.
void MakeFrameResources(Quorvane::QVTexture* texture, GfxFrame* frame, const char* name);

// Upper-cased key -> sprite; a key given again replaces the earlier sprite.
extern std::unordered_map<std::string, std::unique_ptr<GfxSprite>> SpriteTable;

// The sprite of that name (any case), loaded from `folder` on first use,
// whose kind the caller accepts (a unitpack.csv sprite or any other); null
// for an empty or unknown name ("Graphic not found %s"; the default flag in
// the flags folder) or the wrong kind ("Could not load sprite %s at %s").
GfxSprite* FindSprite(const char* folder, const std::string& name, bool wantUnitPack);
