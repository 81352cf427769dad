#include "game/map/EffectSprites.h"

#include "game/foundation/log/GameLog.h"

namespace {

void NotLoadedOnce(bool& said, const char* what) {
    if (!said) {
        said = true;
        Log("(map) sprite %s: not part of this build yet", what);
    }
}

void NoBillboard(GfxSprite&, FixedVec2, float, int32_t, float) {
    static bool said = false;
    NotLoadedOnce(said, "billboards");
}

} // namespace

EffectSpriteDraw DrawEffectSprite = NoBillboard;

Quorvane::QVMaterial* SpriteFirstMaterial(const GfxSprite&) {
    static bool said = false;
    NotLoadedOnce(said, "frames");
    return nullptr;
}

int32_t SpriteFrameTime(const GfxSprite&) {
    static bool said = false;
    NotLoadedOnce(said, "frame times");
    return 0;
}
