/*
 * Loads sprite textures into frames that sprites share through TextureCache, and frees them by
 * counting holders. Load takes either the packed pages or a single texture file, makes the entity
 * from the frame's quad and applies the scale last. The sprite that makes a frame is not counted,
 * so shareCount starts at 0; each HoldFrame that adds a holder must be matched by one
 * ReleaseFrame, which FreeFrames or the destructor calls for each listed frame.
 */
#include "game/map/GfxSprite.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/PackedSprite.h"
#include "game/map/SpriteTables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kScreensFolder = "Graphics\\Screens\\";

// The frame of the texture at `path` from the cache, held once more.
GfxFrame* ShareCachedFrame(GfxSprite* sprite, GfxFrame* frame) {
    HoldFrame(sprite->frames, frame);
    // Raised but never lowered, since another holder may draw higher frames: 8 directions with 3
    // variants need indices 0 to 23.
    frame->lastIndex = std::max(frame->lastIndex, sprite->directions * sprite->variants - 1);
    sprite->flags &= ~kSpriteOwnsFrames;
    return frame;
}

// A new frame for the texture at `path`, entered in the cache; null when the
// texture does not load.
GfxFrame* LoadNewFrame(GfxSprite* sprite, const std::string& path) {
    QV.SetTextureFormat(1);
    Quorvane::QVTexture* texture = QV.LoadTexture(path);
    if (!texture) {
        Log("Error loading texture %s", path.c_str());
        return nullptr;
    }
    auto* frame = new GfxFrame;
    // Load applies the sprite's scale only after this, so the quad size is in unscaled texture
    // pixels.
    frame->quadWidth = sprite->frameWidth;
    frame->quadHeight = sprite->frameHeight;
    frame->path = path;
    frame->lastIndex = sprite->directions * sprite->variants - 1;
    TextureCache[path] = frame;
    // Pushed directly and not through HoldFrame, because the first holder must leave shareCount at
    // 0.
    sprite->frames.push_back(frame);
    MakeFrameResources(texture, frame, "ddstexture");
    return frame;
}

// A frame size times the sprite's scale, truncated toward zero.
int16_t ScaledSize(int16_t size, float scale) {
    // 33 at scale 1.5 is 49.5 and becomes 49. The clamp below is needed because casting a float
    // outside the int16_t range is undefined; 30000 at scale 2 gives 32767.
    const float scaled = std::trunc(static_cast<float>(size) * scale);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

void LogInvalidSize(const GfxSprite* sprite) {
    if (sprite->frameWidth < 1) {
        Log("%s Frame Width is invalid.", sprite->file.c_str());
    }
    if (sprite->frameHeight < 1) {
        Log("%s Frame Height is invalid.", sprite->file.c_str());
    }
}

// The frame of a sprite that is not packed: its texture from `folder`,
// shared through the texture cache.
GfxFrame* LoadTextureFrame(GfxSprite* sprite, const std::string& folder) {
    std::string path = FindContentFile(folder, sprite->file);
    if (path.empty()) {
        Log("Texture file not found NAME:%s at PATH:%s FILE:%s", sprite->key.c_str(), "",
            sprite->file.c_str());
        return nullptr;
    }
    // The cache compares keys exactly, so without this the same file spelled in another case would
    // get a second frame.
    StrToUpper(path);
    const auto cached = TextureCache.find(path);
    GfxFrame* frame = cached != TextureCache.end() ? ShareCachedFrame(sprite, cached->second)
                                                   : LoadNewFrame(sprite, path);
    if (!frame) {
        return nullptr;
    }
    sprite->textureWidth = static_cast<int16_t>(frame->texture->width);
    sprite->textureHeight = static_cast<int16_t>(frame->texture->height);
    LogInvalidSize(sprite);
    const int32_t w = sprite->frameWidth;
    const int32_t h = sprite->frameHeight;
    // The size test guards the divisions. Integer division counts whole cells only: a 256 by 128
    // texture with 64 by 64 frames holds 2 * 4 = 8, enough for 8 directions with 1 variant but not
    // with 2. A shortfall is logged and the frame is still returned.
    if (w >= 1 && h >= 1 &&
        (sprite->textureHeight / h) * (sprite->textureWidth / w) <
            sprite->directions * sprite->variants) {
        Log("Error texture %s not big enough for defined frames.", path.c_str());
    }
    return frame;
}

} // namespace

void HoldFrame(std::vector<GfxFrame*>& holder, GfxFrame* frame) {
    // A holder lists a frame once and releases it once, so a repeated hold must not raise the
    // count.
    if (std::find(holder.begin(), holder.end(), frame) == holder.end()) {
        holder.push_back(frame);
        ++frame->shareCount;
    }
}

void ReleaseFrame(GfxFrame* frame, bool resources) {
    // With a shareCount of 2 there are three holders: two releases only count down and the third
    // goes on to delete the frame.
    if (frame->shareCount > 0) {
        --frame->shareCount;
        return;
    }
    const auto cached = TextureCache.find(frame->path);
    // The path may lead to no entry or to a different frame; only an entry for this very frame may
    // go.
    if (cached != TextureCache.end() && cached->second == frame) {
        TextureCache.erase(cached);
    }
    // The quad goes before its material and the material before its texture, the reverse of the
    // order in MakeFrameResources, so nothing outlives what it draws with.
    if (frame->object) {
        QV.DeleteResource(frame->object);
    }
    if (resources) {
        if (frame->material) {
            QV.DeleteResource(frame->material);
        }
        if (frame->texture) {
            QV.DeleteResource(frame->texture);
        }
    }
    delete frame;
}

void MakeFrameResources(Quorvane::QVTexture* texture, GfxFrame* frame, const char* name) {
    QV.SetTextureFormat(1);
    frame->texture = texture;
    if (!texture) {
        Log("ERROR: loading texture %s", name);
    }
    auto* material =
        static_cast<Quorvane::QVMaterial*>(QV.CreateResource(name, Quorvane::QV_RESOURCE_MATERIAL));
    frame->material = material;
    if (!material) {
        Log("ERROR: creating material %s", name);
        // The frame is left without material and quad, which is why ReleaseFrame tests each
        // pointer before deleting.
        return;
    }
    material->SetTexture(0, texture);
    material->SetRenderMethod(10);
    material->SetColor(255.0f, 255.0f, 255.0f);
    material->SetEnvironmentMap(0);
    material->SetAlpha(255);
    frame->object = QV.AllocSpriteExact(material);
    if (!frame->object) {
        Log("ERROR: creating shape sprite %s", name);
    }
}

GfxSprite::~GfxSprite() {
    // The entity was created from a frame's quad, so it goes before the frames do.
    if (entity) {
        QV.DeleteResource(entity);
    }
    for (GfxFrame* frame : frames) {
        ReleaseFrame(frame, false);
    }
}

void GfxSprite::InitScreenSprite(GfxSprite* sprite, const std::string& file, int32_t frameWidth,
                                 int32_t frameHeight, int32_t directions, int32_t variants) {
    sprite->file = file;
    sprite->flags = kSpriteOwnsFrames;
    // Zero means unscaled: Load skips its scaling step for it.
    sprite->scale = 0.0f;
    sprite->value = 720;
    sprite->heightOffset = 0;
    sprite->entity = nullptr;
    sprite->originX = 0;
    sprite->originY = 0;
    sprite->frameWidth = static_cast<int16_t>(frameWidth);
    sprite->frameHeight = static_cast<int16_t>(frameHeight);
    sprite->directions = static_cast<int16_t>(directions);
    sprite->variants = static_cast<int16_t>(variants);
    sprite->key = "ScreenSprite";
    // The directions must be at least 1. Eight of them give a step of 45 degrees and a half step
    // of 22.5.
    sprite->angleStep = FixedPos::FromFloat(360.0f / static_cast<float>(directions));
    sprite->halfAngleStep = FixedPos::DivInt(sprite->angleStep, 2);
}

bool GfxSprite::Load(GfxSprite* sprite, const std::string& folder) {
    QV.SetTextureFormat(1);
    // Must be set before the texture loads, and stays set afterwards. The folder is compared
    // exactly, so letter case and the trailing backslash count.
    QV.settings.textureReduction =
        folder == kScreensFolder ? 1 : GameIniGetInt("Initialization", "MipMaps", -1);
    // Keeps the unscaled size, since the scaling at the end overwrites frameWidth and frameHeight.
    sprite->loadedFrameWidth = sprite->frameWidth;
    sprite->loadedFrameHeight = sprite->frameHeight;
    // Set before the attempt, so it is also set on a sprite whose load failed.
    sprite->flags |= kSpriteLoaded;
    StrToUpper(sprite->file);
    GfxFrame* frame =
        sprite->packedSprite ? LoadPackedPages(sprite) : LoadTextureFrame(sprite, folder);
    if (!frame) {
        Log("ERROR: creating sprite %s", sprite->key.c_str());
        return false;
    }
    // An entity the sprite already has is kept. Failing to create one is logged, but Load still
    // returns true, so callers cannot take true to mean that the entity exists.
    if (!sprite->entity) {
        sprite->entity = QV.CreateEntity(frame->object, "spritelist");
        if (!sprite->entity) {
            Log("ERROR: creating entity %s", sprite->key.c_str());
        }
    }
    if (sprite->scale != 0.0f) {
        if (sprite->entity) {
            sprite->entity->SetScale(D3DXVECTOR3(sprite->scale, sprite->scale, sprite->scale));
        }
        sprite->frameWidth = ScaledSize(sprite->frameWidth, sprite->scale);
        sprite->frameHeight = ScaledSize(sprite->frameHeight, sprite->scale);
    }
    return true;
}

void GfxSprite::FreeFrames(GfxSprite* sprite) {
    if (sprite->entity) {
        QV.DeleteResource(sprite->entity);
        // Cleared, like the frame list below, so that the destructor does not release the same
        // things again.
        sprite->entity = nullptr;
    }
    for (GfxFrame* frame : sprite->frames) {
        ReleaseFrame(frame, true);
    }
    sprite->frames.clear();
}

GfxFrame* GfxSprite::GetFrame(const GfxSprite* sprite, int32_t index) {
    if (const PackedSprite* packed = sprite->packedSprite) {
        return packed->PageOf(sprite->baseFrame + index);
    }
    // A lone frame serves any index, without a look at its lastIndex.
    if (sprite->frames.size() == 1) {
        return sprite->frames.front();
    }
    // Takes the first frame that reaches the index, so the list must run in rising lastIndex: with
    // frames ending at 15 and 31, index 20 gives the second.
    for (GfxFrame* frame : sprite->frames) {
        if (frame->lastIndex >= index) {
            return frame;
        }
    }
    return nullptr;
}
