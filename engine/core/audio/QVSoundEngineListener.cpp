// The sound engine's listener settings and reverb.
#include "engine/core/audio/QVSoundEngine.h"

namespace Quorvane {

// Like the other listener setters, this defers its change until the deferred settings are
// committed, so that several changes take effect together.
void QVSoundEngine::SetListenerDistanceFactor(float factor) {
    if (listener)
        listener->SetDistanceFactor(factor, DS3D_DEFERRED);
}

void QVSoundEngine::SetListenerDopplerFactor(float factor) {
    if (listener)
        listener->SetDopplerFactor(factor, DS3D_DEFERRED);
}

void QVSoundEngine::SetListenerPosition(D3DXVECTOR3 at) {
    // Returning before the assignment means that listenerPosition changes only when there is a
    // listener to receive it.
    if (!listener)
        return;
    listenerPosition = at;
    listener->SetPosition(at.x, at.y, at.z, DS3D_DEFERRED);
}

void QVSoundEngine::SetListenerVelocity(float x, float y, float z) {
    if (listener)
        listener->SetVelocity(x, y, z, DS3D_DEFERRED);
}

void QVSoundEngine::SetListenerOrientation(float frontX, float frontY, float frontZ, float topX,
                                           float topY, float topZ) {
    if (listener)
        listener->SetOrientation(frontX, frontY, frontZ, topX, topY, topZ, DS3D_DEFERRED);
}

// Creates a small 3-D buffer just to reach the property set, and keeps that interface in
// eaxProperties for the later reverb calls. Gives true only if both the listener and the buffer
// reverb sets can be read and written.
bool QVSoundEngine::TestEAXPresent() {
    if (!Device())
        return false;
    // 16-bit mono at 11025 Hz: 2 bytes per sample, hence 11025 × 2 = 22050 bytes per second. The
    // fields must agree or the buffer may be refused.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    DSBUFFERDESC description{
        sizeof(DSBUFFERDESC), DSBCAPS_STATIC | DSBCAPS_CTRL3D, 1024, 0, &format, {}};
    IDirectSoundBuffer* probe = nullptr;
    if (FAILED(Device()->CreateSoundBuffer(&description, &probe, nullptr)))
        return false;
    // A repeated test would otherwise overwrite the pointer and lose the earlier reference.
    if (eaxProperties) {
        eaxProperties->Release();
        eaxProperties = nullptr;
    }
    const HRESULT hr =
        probe->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&eaxProperties));
    // Drops just the creation reference; the property-set interface obtained above holds its own,
    // which keeps the object alive.
    probe->Release();
    if (FAILED(hr)) {
        eaxProperties = nullptr;
        return false;
    }
    // Compared as a whole mask, so that support for reading alone or writing alone is not enough.
    const ULONG wanted = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    ULONG support = 0;
    if (FAILED(eaxProperties->QuerySupport(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ALL,
                                           &support)) ||
        (support & wanted) != wanted)
        return false;
    // Cleared so that bits from the first query cannot pass for an answer to the second.
    support = 0;
    return SUCCEEDED(eaxProperties->QuerySupport(DSPROPSETID_EAXBUFFER_ReverbProperties,
                                                 DSPROPERTY_EAXBUFFER_ALL, &support)) &&
           (support & wanted) == wanted;
}

// Fills the record and sends nothing; EAXSetAllProperties does the sending.
void QVSoundEngine::EAXMakePreset(EAX_REVERBPROPERTIES* record, DWORD environment, float volume,
                                  float decayTime, float damping) {
    *record = {environment, volume, decayTime, damping};
}

// The common way out for the reverb setters. It does nothing without a property set and drops the
// result of the call, so a refused setting goes unreported.
void QVSoundEngine::SetReverb(ULONG property, void* data, ULONG size) {
    if (eaxProperties)
        eaxProperties->Set(DSPROPSETID_EAX_ReverbProperties, property, nullptr, 0, data, size);
}

void QVSoundEngine::EAXSetAllProperties(EAX_REVERBPROPERTIES* record) {
    SetReverb(DSPROPERTY_EAX_ALL, record, sizeof(*record));
}

void QVSoundEngine::EAXSetEnvironment(uint32_t environment) {
    SetReverb(DSPROPERTY_EAX_ENVIRONMENT, &environment, sizeof(environment));
}

void QVSoundEngine::EAXSetReverbMix(float mix) {
    // Sent where the environment goes, as the engine always did.
    SetReverb(DSPROPERTY_EAX_ENVIRONMENT, &mix, sizeof(mix));
}

void QVSoundEngine::EAXSetVolume(float value) {
    SetReverb(DSPROPERTY_EAX_VOLUME, &value, sizeof(value));
}

void QVSoundEngine::EAXSetDecayTime(float seconds) {
    SetReverb(DSPROPERTY_EAX_DECAYTIME, &seconds, sizeof(seconds));
}

void QVSoundEngine::EAXSetDamping(float damping) {
    SetReverb(DSPROPERTY_EAX_DAMPING, &damping, sizeof(damping));
}

} // namespace Quorvane
