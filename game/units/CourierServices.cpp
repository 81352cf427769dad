// The couriers' screen, sound and drawing hooks and their defaults.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/SoundEffects.h"
#include "game/map/GfxSprite.h"
#include "game/units/Couriers.h"

namespace {

// The effect of sfx.csv a courier's message plays at the listener.
constexpr const char* kCourierSound = "Courier";

CourierServiceHooks DefaultCourierHooks() {
    CourierServiceHooks hooks;
    // The count of screens waiting to open is not kept yet: only the layout
    // mode and the top layout decide.
    hooks.screenTakesMessage = [] {
        return App.layoutRegistry && GetUiMode(*App.layoutRegistry) == 0 &&
               App.layoutRegistry->CourierMessagesAllowed();
    };
    hooks.playCourierSound = [] { PlaySfx(GetSfx(kCourierSound), std::nullopt, 0.0f); };
    hooks.drawRider = [](GfxSprite* sprite, GfxSprite* const extras[2], int32_t frame,
                         const SpritePlacement& at) {
        GfxSprite::DrawAtFrame(sprite, extras, frame, at);
    };
    return hooks;
}

} // namespace

CourierServiceHooks CourierServices = DefaultCourierHooks();

void ResetCourierServices() {
    CourierServices = DefaultCourierHooks();
}
