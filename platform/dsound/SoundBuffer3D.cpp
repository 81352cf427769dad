// The 3-D and property-set faces of a sound buffer.
#include "platform/dsound/SoundBuffer.h"

#include <AL/al.h>
#include <AL/efx.h>
#include <cstring>

namespace plat {
namespace {

// Copies a property value out of an untyped block, which need not be aligned for T. A longer block
// is accepted and its tail ignored; on failure the output is left alone.
template <typename T> HRESULT ReadValue(const void* data, ULONG length, T* out) {
    if (!data || length < sizeof(T))
        return DSERR_INVALIDPARAM;
    std::memcpy(out, data, sizeof(T));
    return DS_OK;
}

// The counterpart of ReadValue. The returned length is optional and is written only on success.
template <typename T>
HRESULT WriteValue(const T& value, void* data, ULONG length, ULONG* returned) {
    if (!data || length < sizeof(T))
        return DSERR_INVALIDPARAM;
    std::memcpy(data, &value, sizeof(T));
    if (returned)
        *returned = sizeof(T);
    return DS_OK;
}

// The mode test relies on the three modes being numbered 0 to 2 with DS3DMODE_DISABLE last. A NaN
// distance fails its comparison.
bool Valid3D(const DS3DBUFFER& p) {
    return p.flMinDistance > 0.0f && p.flMaxDistance > 0.0f && p.dwMode <= DS3DMODE_DISABLE;
}

// Only the size of the value is checked here; its range is left to the Reverb setter, whose result
// is passed on.
HRESULT SetReverbProperty(Reverb& reverb, ULONG id, const void* data, ULONG length) {
    EAX_REVERBPROPERTIES all{};
    DWORD environment = 0;
    float value = 0.0f;
    switch (id) {
    case DSPROPERTY_EAX_ALL:
        return FAILED(ReadValue(data, length, &all)) ? DSERR_INVALIDPARAM : reverb.SetAll(all);
    case DSPROPERTY_EAX_ENVIRONMENT:
        return FAILED(ReadValue(data, length, &environment)) ? DSERR_INVALIDPARAM
                                                             : reverb.SetEnvironment(environment);
    case DSPROPERTY_EAX_VOLUME:
        return FAILED(ReadValue(data, length, &value)) ? DSERR_INVALIDPARAM
                                                       : reverb.SetVolume(value);
    case DSPROPERTY_EAX_DECAYTIME:
        return FAILED(ReadValue(data, length, &value)) ? DSERR_INVALIDPARAM
                                                       : reverb.SetDecayTime(value);
    case DSPROPERTY_EAX_DAMPING:
        return FAILED(ReadValue(data, length, &value)) ? DSERR_INVALIDPARAM
                                                       : reverb.SetDamping(value);
    default:
        return DSERR_UNSUPPORTED;
    }
}

HRESULT GetReverbProperty(const Reverb& reverb, ULONG id, void* data, ULONG length,
                          ULONG* returned) {
    // These are the stored properties, so a value that Reverb clamps on its way to OpenAL reads
    // back as it was set.
    const EAX_REVERBPROPERTIES& p = reverb.Properties();
    switch (id) {
    case DSPROPERTY_EAX_ALL:
        return WriteValue(p, data, length, returned);
    case DSPROPERTY_EAX_ENVIRONMENT:
        return WriteValue(p.environment, data, length, returned);
    case DSPROPERTY_EAX_VOLUME:
        return WriteValue(p.fVolume, data, length, returned);
    case DSPROPERTY_EAX_DECAYTIME:
        return WriteValue(p.fDecayTime_sec, data, length, returned);
    case DSPROPERTY_EAX_DAMPING:
        return WriteValue(p.fDamping, data, length, returned);
    default:
        return DSERR_UNSUPPORTED;
    }
}

} // namespace

// Deferred settings are reported as soon as they are set, even though they are not heard until the
// commit.
HRESULT SoundBuffer::GetAllParameters(DS3DBUFFER* parameters) {
    if (!parameters)
        return DSERR_INVALIDPARAM;
    *parameters = dirty_ ? pending_ : params_;
    return DS_OK;
}

// Every 3-D setter ends here. Refused parameters leave both the pending and the applied set
// untouched. An immediate change applies the whole pending set, so a position deferred earlier
// takes effect together with a velocity set immediately.
HRESULT SoundBuffer::Change3D(const DS3DBUFFER& parameters, DWORD apply) {
    if (!Valid3D(parameters))
        return DSERR_INVALIDPARAM;
    pending_ = parameters;
    dirty_ = true;
    if (apply == DS3D_IMMEDIATE)
        Apply3D();
    return DS_OK;
}

HRESULT SoundBuffer::SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) {
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER))
        return DSERR_INVALIDPARAM;
    return Change3D(*parameters, apply);
}

HRESULT SoundBuffer::SetPosition(float x, float y, float z, DWORD apply) {
    // Starts from the pending set when there is one; starting from params_ would drop other
    // changes deferred since the last commit. The setters below do the same.
    DS3DBUFFER p = dirty_ ? pending_ : params_;
    p.vPosition = {x, y, z};
    return Change3D(p, apply);
}

HRESULT SoundBuffer::SetVelocity(float x, float y, float z, DWORD apply) {
    DS3DBUFFER p = dirty_ ? pending_ : params_;
    p.vVelocity = {x, y, z};
    return Change3D(p, apply);
}

HRESULT SoundBuffer::SetMinDistance(float distance, DWORD apply) {
    DS3DBUFFER p = dirty_ ? pending_ : params_;
    p.flMinDistance = distance;
    return Change3D(p, apply);
}

HRESULT SoundBuffer::SetMaxDistance(float distance, DWORD apply) {
    DS3DBUFFER p = dirty_ ? pending_ : params_;
    p.flMaxDistance = distance;
    return Change3D(p, apply);
}

HRESULT SoundBuffer::SetMode(DWORD mode, DWORD apply) {
    DS3DBUFFER p = dirty_ ? pending_ : params_;
    p.dwMode = mode;
    return Change3D(p, apply);
}

// Makes the pending set current and sends all of it to the source. The constructor also uses it to
// give a new 3-D voice its defaults.
void SoundBuffer::Apply3D() {
    params_ = pending_;
    dirty_ = false;
    const DS3DBUFFER& p = params_;
    const bool disabled = p.dwMode == DS3DMODE_DISABLE;
    // Head-relative and disabled voices are both measured from the listener; only normal mode uses
    // world coordinates.
    alSourcei(source_, AL_SOURCE_RELATIVE, p.dwMode == DS3DMODE_NORMAL ? AL_FALSE : AL_TRUE);
    if (disabled) {
        // A disabled voice sits on the listener itself, so it has neither direction nor Doppler
        // shift. Its stored position stays in params_ for when the mode changes back.
        alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source_, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    } else {
        // z changes sign between DirectSound's left-handed axes and OpenAL's right-handed ones: a
        // sound at z = 5, in front by default, goes to -5.
        alSource3f(source_, AL_POSITION, p.vPosition.x, p.vPosition.y, -p.vPosition.z);
        alSource3f(source_, AL_VELOCITY, p.vVelocity.x, p.vVelocity.y, -p.vVelocity.z);
    }
    alSourcef(source_, AL_REFERENCE_DISTANCE, p.flMinDistance);
    alSourcef(source_, AL_MAX_DISTANCE, p.flMaxDistance);
    // Roll-off belongs to the listener in DirectSound but to each source in OpenAL, so it is
    // fetched from the world.
    alSourcef(source_, AL_ROLLOFF_FACTOR, disabled ? 0.0f : world_->Rolloff());
}

void SoundBuffer::CommitDeferred() {
    // A 2-D voice has to be skipped, as Apply3D would overwrite the position that ApplyPan set.
    if (Is3D() && dirty_)
        Apply3D();
}

// 2-D and disabled voices keep their roll-off of 0, or distance would begin to quieten them.
void SoundBuffer::ApplyRolloff(float rolloff) {
    if (Is3D() && params_.dwMode != DS3DMODE_DISABLE)
        alSourcef(source_, AL_ROLLOFF_FACTOR, rolloff);
}

// Routes send 0 of the source into the slot, with the filter's gain acting as this buffer's reverb
// mix. The filter is made once and reused. A source copies the filter's settings when it is
// attached, so each new mix has to come through here again.
void SoundBuffer::ConnectReverb(unsigned slot) {
    if (!reverbFilter_) {
        alGenFilters(1, &reverbFilter_);
        alFilteri(reverbFilter_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    }
    alFilterf(reverbFilter_, AL_LOWPASS_GAIN, reverbMix_);
    alFilterf(reverbFilter_, AL_LOWPASS_GAINHF, 1.0f);
    alSource3i(source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0,
               static_cast<ALint>(reverbFilter_));
}

HRESULT SoundBuffer::QuerySupport(REFGUID set, ULONG id, ULONG* support) {
    if (!support)
        return DSERR_INVALIDPARAM;
    // The comparisons rely on the property numbers of each set running from 0 without gaps up to
    // the last one named.
    const bool known =
        (set == DSPROPSETID_EAX_ReverbProperties && id <= DSPROPERTY_EAX_DAMPING) ||
        (set == DSPROPSETID_EAXBUFFER_ReverbProperties && id <= DSPROPERTY_EAXBUFFER_REVERBMIX);
    *support = known ? KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET : 0;
    return known ? DS_OK : DSERR_UNSUPPORTED;
}

// Serves two sets: the listener's reverb, which is shared, so a change through any buffer affects
// all of them, and this buffer's own mix from 0 to 1. The instance data is ignored.
HRESULT SoundBuffer::Set(REFGUID set, ULONG id, void*, ULONG, void* data, ULONG length) {
    if (set == DSPROPSETID_EAX_ReverbProperties) {
        Reverb* reverb = world_->GetReverb();
        return reverb ? SetReverbProperty(*reverb, id, data, length) : DSERR_UNSUPPORTED;
    }
    if (!(set == DSPROPSETID_EAXBUFFER_ReverbProperties) || id > DSPROPERTY_EAXBUFFER_REVERBMIX)
        return DSERR_UNSUPPORTED;
    float mix = 0.0f;
    if (FAILED(ReadValue(data, length, &mix)) || !(mix >= 0.0f && mix <= 1.0f))
        return DSERR_INVALIDPARAM;
    reverbMix_ = mix;
    // The mix is stored even when there is no reverb. Otherwise GetReverb makes the reverb on
    // first use, and connecting afterwards passes on the new mix.
    if (world_->GetReverb())
        ConnectReverb(world_->ReverbSlot());
    return DS_OK;
}

HRESULT SoundBuffer::Get(REFGUID set, ULONG id, void*, ULONG, void* data, ULONG length,
                         ULONG* returned) {
    if (set == DSPROPSETID_EAX_ReverbProperties) {
        // Even a read creates the reverb if none exists yet, so the answer describes a real
        // preset.
        Reverb* reverb = world_->GetReverb();
        return reverb ? GetReverbProperty(*reverb, id, data, length, returned) : DSERR_UNSUPPORTED;
    }
    if (!(set == DSPROPSETID_EAXBUFFER_ReverbProperties) || id > DSPROPERTY_EAXBUFFER_REVERBMIX)
        return DSERR_UNSUPPORTED;
    return WriteValue(reverbMix_, data, length, returned);
}

} // namespace plat
