/*
 * Keeps one EFX reverb effect and the slot it plays through in step with a small set of
 * properties. An environment number picks a preset row, which supplies every parameter except
 * volume, decay time and damping; those three live in properties_ and can be changed on their own.
 * Each accepted change is stored first and then sent in full by Apply.
 */
#include "platform/dsound/Reverb.h"

#include "platform/win32/Log.h"

#include <AL/al.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>
#include <algorithm>

namespace plat {
namespace {

// The environments in the order of their numbers.
const EFXEAXREVERBPROPERTIES kPresets[EAX_ENVIRONMENT_COUNT] = {
    EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,
    EFX_REVERB_PRESET_ROOM,       EFX_REVERB_PRESET_BATHROOM,
    EFX_REVERB_PRESET_LIVINGROOM, EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,
    EFX_REVERB_PRESET_CAVE,       EFX_REVERB_PRESET_ARENA,
    EFX_REVERB_PRESET_HANGAR,     EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR,
    EFX_REVERB_PRESET_ALLEY,      EFX_REVERB_PRESET_FOREST,
    EFX_REVERB_PRESET_CITY,       EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,
    EFX_REVERB_PRESET_PARKINGLOT, EFX_REVERB_PRESET_SEWERPIPE,
    EFX_REVERB_PRESET_UNDERWATER, EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC,
};

} // namespace

Reverb::Reverb() {
    // Reading the error also clears it, so the test below reports only failures of the calls in
    // between.
    alGetError();
    alGenEffects(1, &effect_);
    alEffecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    alGenAuxiliaryEffectSlots(1, &slot_);
    if (alGetError() != AL_NO_ERROR) {
        Log("Audio: the reverb effect could not be created");
        // Zero marks a missing reverb: Apply then returns at once, while the setters still store
        // values and answer DS_OK.
        slot_ = 0;
        return;
    }
    LoadPreset(0);
}

Reverb::~Reverb() {
    if (slot_)
        alDeleteAuxiliaryEffectSlots(1, &slot_);
    if (effect_)
        alDeleteEffects(1, &effect_);
}

// The number must already be below EAX_ENVIRONMENT_COUNT, since it indexes the table directly.
// Volume, decay time and damping set earlier are replaced by those of the preset.
void Reverb::LoadPreset(DWORD environment) {
    const EFXEAXREVERBPROPERTIES& p = kPresets[environment];
    properties_ = {environment, p.flGain, p.flDecayTime, p.flDecayHFRatio};
    Apply();
}

void Reverb::Apply() {
    if (!slot_)
        return;
    const EFXEAXREVERBPROPERTIES& p = kPresets[properties_.environment];
    alEffectf(effect_, AL_REVERB_DENSITY, p.flDensity);
    alEffectf(effect_, AL_REVERB_DIFFUSION, p.flDiffusion);
    // The clamps hold the three adjustable values within EFX limits, because SetAll checks only
    // the environment. A damping of 0, which SetDamping accepts, is sent as 0.1 while Properties
    // still reports 0.
    alEffectf(effect_, AL_REVERB_GAIN, std::clamp(properties_.fVolume, 0.0f, 1.0f));
    alEffectf(effect_, AL_REVERB_GAINHF, p.flGainHF);
    alEffectf(effect_, AL_REVERB_DECAY_TIME, std::clamp(properties_.fDecayTime_sec, 0.1f, 20.0f));
    alEffectf(effect_, AL_REVERB_DECAY_HFRATIO, std::clamp(properties_.fDamping, 0.1f, 2.0f));
    alEffectf(effect_, AL_REVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    alEffectf(effect_, AL_REVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    alEffectf(effect_, AL_REVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    alEffectf(effect_, AL_REVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    alEffectf(effect_, AL_REVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    alEffectf(effect_, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    alEffecti(effect_, AL_REVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    // A slot copies the effect's parameters when it is attached, so the changes above are not
    // heard until it is attached again.
    alAuxiliaryEffectSloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
}

HRESULT Reverb::SetAll(const EAX_REVERBPROPERTIES& properties) {
    if (properties.environment >= EAX_ENVIRONMENT_COUNT)
        return DSERR_INVALIDPARAM;
    properties_ = properties;
    Apply();
    return DS_OK;
}

HRESULT Reverb::SetEnvironment(DWORD environment) {
    if (environment >= EAX_ENVIRONMENT_COUNT)
        return DSERR_INVALIDPARAM;
    LoadPreset(environment);
    return DS_OK;
}

HRESULT Reverb::SetVolume(float volume) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(volume >= 0.0f && volume <= 1.0f))
        return DSERR_INVALIDPARAM;
    properties_.fVolume = volume;
    Apply();
    return DS_OK;
}

HRESULT Reverb::SetDecayTime(float seconds) {
    if (!(seconds >= 0.1f && seconds <= 20.0f))
        return DSERR_INVALIDPARAM;
    properties_.fDecayTime_sec = seconds;
    Apply();
    return DS_OK;
}

HRESULT Reverb::SetDamping(float damping) {
    if (!(damping >= 0.0f && damping <= 2.0f))
        return DSERR_INVALIDPARAM;
    properties_.fDamping = damping;
    Apply();
    return DS_OK;
}

} // namespace plat
