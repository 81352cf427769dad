// The unit drawing's sprite hooks and display state.
#include "game/units/UnitDraw.h"

#include "game/app/shared/GameApp.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDecals.h"

namespace {

UnitDrawHooks DefaultDrawHooks() {
    UnitDrawHooks hooks;
    hooks.drawAt = [](GfxSprite* sprite, int32_t image, const SpritePlacement& at) {
        return GfxSprite::DrawAt(sprite, image, at);
    };
    hooks.drawAtFrame = [](GfxSprite* sprite, GfxSprite* const extras[2], int32_t image,
                           const SpritePlacement& at) {
        return GfxSprite::DrawAtFrame(sprite, extras, image, at);
    };
    // The hook's arguments are reordered here for HitTest, which takes the distance before the
    // point and position.
    hooks.hitTest = [](GfxSprite* sprite, float height, POINT point, FixedVec2 position,
                       FixedPos& distance) {
        return GfxSprite::HitTest(sprite, height, distance, 0, point, position);
    };
    // The decal store and the frame's ticks are read when the hook runs, not when it is installed.
    hooks.placeDecal = [](FixedVec2 position) { PlaceDecal(MapDecals, position, App.frameTicks); };
    return hooks;
}

} // namespace

UnitDrawHooks UnitDraw = DefaultDrawHooks();
UnitDisplayState UnitDisplay;

// Also resets the display state, so flags are off and the frame mark is 1 again afterwards.
void ResetUnitDrawHooks() {
    UnitDraw = DefaultDrawHooks();
    UnitDisplay = UnitDisplayState{};
}
