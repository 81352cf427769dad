// The listener's reverb: one EFX reverb in an auxiliary effect slot, set
// through the environment, volume, decay time and damping of the reverb
// property set. Each environment loads the matching EFX preset.
#pragma once

#include "platform/dsound/DSound.h"

namespace plat {

class Reverb {
public:
    // Needs a current context with the effect extension.
    Reverb();
    ~Reverb();
    Reverb(const Reverb&) = delete;
    Reverb& operator=(const Reverb&) = delete;

    // The slot that voices send to; 0 when the reverb could not be made.
    unsigned Slot() const { return slot_; }
    const EAX_REVERBPROPERTIES& Properties() const { return properties_; }

    // Each refuses values outside their range with DSERR_INVALIDPARAM.
    HRESULT SetAll(const EAX_REVERBPROPERTIES& properties);
    HRESULT SetEnvironment(DWORD environment);
    HRESULT SetVolume(float volume);
    HRESULT SetDecayTime(float seconds);
    HRESULT SetDamping(float damping);

private:
    void LoadPreset(DWORD environment);
    void Apply();
    unsigned effect_ = 0;
    unsigned slot_ = 0;
    EAX_REVERBPROPERTIES properties_{};
};

} // namespace plat
