// Force-feedback effects on SDL's haptic layer: the translation of an effect
// description (kind, DIEFFECT and its kind's parameters) into an SDL haptic
// effect, and the effect object that runs one on an actuator.
#pragma once

#include "platform/dinput/DInput.h"

#include <SDL_haptic.h>

#include <memory>
#include <vector>

namespace plat {

// An SDL haptic effect with the samples a custom force points at.
struct HapticEffectDescription {
    SDL_HapticEffect effect{};
    std::vector<Uint16> samples;
};

// DI_OK with `out` filled, a trigger button carried as SDL's button number;
// DIERR_INVALIDPARAM for parameters out of their ranges or sizes (a trigger
// that is no button among them); DIERR_UNSUPPORTED for a kind SDL cannot
// play.
HRESULT TranslateEffect(REFGUID kind, const DIEFFECT& parameters, HapticEffectDescription& out);

// The opened actuator, shared by the joystick and its effects so that an
// effect released after its device still talks to a live actuator.
class HapticActuator {
public:
    explicit HapticActuator(SDL_Haptic* haptic) : haptic_(haptic) {}
    ~HapticActuator();
    HapticActuator(const HapticActuator&) = delete;
    HapticActuator& operator=(const HapticActuator&) = delete;

    SDL_Haptic* Get() const { return haptic_; }
    // The SDL ids of the effects made on it and not yet released.
    std::vector<int> effects;

private:
    SDL_Haptic* haptic_;
};

// Creates the effect on the actuator: DI_OK with `*out` set, or the
// translation's refusal, DIERR_UNSUPPORTED when the actuator cannot play it.
HRESULT CreateHapticEffect(const std::shared_ptr<HapticActuator>& actuator, REFGUID kind,
                           const DIEFFECT& parameters, IDirectInputEffect** out);

} // namespace plat
