/*
 * Presents the final mix as a DirectSound primary buffer and, if created with DSBCAPS_CTRL3D, as
 * the 3-D listener. It holds no samples: OpenAL does the mixing, so locking is refused and playing
 * only checks its arguments. Volume goes straight to OpenAL's listener gain. Listener settings
 * live in the shared SoundWorld, and each setter reads them, changes its part and writes the whole
 * back with the caller's `apply` value.
 */
#include "platform/dsound/PrimaryBuffer.h"

#include "platform/dsound/Gain.h"

#include <AL/al.h>

namespace plat {

PrimaryBuffer::PrimaryBuffer(std::shared_ptr<SoundWorld> world, DWORD flags)
    : world_(std::move(world)), flags_(flags) {}

HRESULT PrimaryBuffer::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The object has more than one IUnknown base, so IUnknown is answered through the same cast
    // each time; COM compares these pointers to tell whether two interfaces belong to one object.
    if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer)
        *object = static_cast<IDirectSoundBuffer*>(this);
    else if (riid == IID_IDirectSound3DListener && (flags_ & DSBCAPS_CTRL3D))
        *object = static_cast<IDirectSound3DListener*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG PrimaryBuffer::AddRef() {
    return refs_.Increment();
}

ULONG PrimaryBuffer::Release() {
    ULONG left = 0;
    if (refs_.Decrement(&left))
        delete this;
    return left;
}

// The byte count is 0 because no sample memory stands behind this buffer. The location flag is
// added whatever flags it was created with.
HRESULT PrimaryBuffer::GetCaps(DSBCAPS* caps) {
    if (!caps || caps->dwSize != sizeof(DSBCAPS))
        return DSERR_INVALIDPARAM;
    *caps = {sizeof(DSBCAPS), flags_ | DSBCAPS_LOCSOFTWARE, 0, 0, 0};
    return DS_OK;
}

// Either pointer may be null, and a caller passes only those it wants. With no samples here, both
// positions are 0.
HRESULT PrimaryBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    if (play)
        *play = 0;
    if (write)
        *write = 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::GetVolume(LONG* volume) {
    if (!volume)
        return DSERR_INVALIDPARAM;
    *volume = volume_;
    return DS_OK;
}

HRESULT PrimaryBuffer::GetPan(LONG* pan) {
    if (!pan)
        return DSERR_INVALIDPARAM;
    *pan = 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::GetFrequency(DWORD*) {
    return DSERR_CONTROLUNAVAIL;
}

HRESULT PrimaryBuffer::GetStatus(DWORD* status) {
    if (!status)
        return DSERR_INVALIDPARAM;
    *status = 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) {
    return DSERR_INVALIDCALL; // the mix is not written by hand here
}

// Starts nothing, as the mix runs by itself; a call without DSBPLAY_LOOPING is refused.
HRESULT PrimaryBuffer::Play(DWORD reserved, DWORD, DWORD flags) {
    if (reserved != 0 || !(flags & DSBPLAY_LOOPING))
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT PrimaryBuffer::SetVolume(LONG volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    // Checked before anything is stored, so a refused volume leaves the old one in force.
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    volume_ = volume;
    // Scales the whole mix: -2000 becomes 10^(-2000 / 2000) = 0.1. OpenAL applies it to the
    // current context.
    alListenerf(AL_GAIN, GainOfAttenuation(volume));
    return DS_OK;
}

HRESULT PrimaryBuffer::GetAllParameters(DS3DLISTENER* parameters) {
    if (!parameters)
        return DSERR_INVALIDPARAM;
    *parameters = world_->Listener();
    return DS_OK;
}

HRESULT PrimaryBuffer::SetPosition(float x, float y, float z, DWORD apply) {
    // The other settings are written back as they were read, so only the position changes.
    DS3DLISTENER l = world_->Listener();
    l.vPosition = {x, y, z};
    world_->SetListener(l, apply);
    return DS_OK;
}

HRESULT PrimaryBuffer::SetVelocity(float x, float y, float z, DWORD apply) {
    DS3DLISTENER l = world_->Listener();
    l.vVelocity = {x, y, z};
    world_->SetListener(l, apply);
    return DS_OK;
}

HRESULT PrimaryBuffer::SetOrientation(float frontX, float frontY, float frontZ, float topX,
                                      float topY, float topZ, DWORD apply) {
    // Front and top are replaced in one step, so the listener is never stored with one new vector
    // and one old.
    DS3DLISTENER l = world_->Listener();
    l.vOrientFront = {frontX, frontY, frontZ};
    l.vOrientTop = {topX, topY, topZ};
    world_->SetListener(l, apply);
    return DS_OK;
}

HRESULT PrimaryBuffer::SetDistanceFactor(float factor, DWORD apply) {
    // Written as a negated test so that NaN is refused along with zero and negative factors.
    if (!(factor > 0.0f))
        return DSERR_INVALIDPARAM;
    DS3DLISTENER l = world_->Listener();
    l.flDistanceFactor = factor;
    world_->SetListener(l, apply);
    return DS_OK;
}

HRESULT PrimaryBuffer::SetDopplerFactor(float factor, DWORD apply) {
    // Both ends are allowed, and 0 turns the Doppler effect off. NaN fails both comparisons and is
    // refused.
    if (!(factor >= 0.0f && factor <= 10.0f))
        return DSERR_INVALIDPARAM;
    DS3DLISTENER l = world_->Listener();
    l.flDopplerFactor = factor;
    world_->SetListener(l, apply);
    return DS_OK;
}

HRESULT PrimaryBuffer::SetRolloffFactor(float factor, DWORD apply) {
    // The same range as the Doppler factor; 0 stops sounds from fading with distance.
    if (!(factor >= 0.0f && factor <= 10.0f))
        return DSERR_INVALIDPARAM;
    DS3DLISTENER l = world_->Listener();
    l.flRolloffFactor = factor;
    world_->SetListener(l, apply);
    return DS_OK;
}

// Hands over to the world, where the setters above left their changes with the `apply` value they
// were given.
HRESULT PrimaryBuffer::CommitDeferredSettings() {
    world_->Commit();
    return DS_OK;
}

} // namespace plat
