/*
 * Holds the listener and reverb that all voices of a device share and passes their changes on.
 * Listener settings gather in pending_ until an immediate change or Commit moves them to listener_
 * and OpenAL. Voices are reached through a list they join and leave themselves.
 */
#include "platform/dsound/SoundWorld.h"

#include "platform/dsound/SoundBuffer.h"

#include <AL/al.h>
#include <algorithm>

namespace plat {
namespace {

DS3DLISTENER DefaultListener() {
    DS3DLISTENER listener{};
    listener.dwSize = sizeof(listener);
    listener.vOrientFront = {0.0f, 0.0f, 1.0f};
    listener.vOrientTop = {0.0f, 1.0f, 0.0f};
    listener.flDistanceFactor = 1.0f;
    listener.flRolloffFactor = 1.0f;
    listener.flDopplerFactor = 1.0f;
    return listener;
}

// The speed of sound in metres per second, as DirectSound assumes it.
constexpr float kSpeedOfSound = 343.3f;

} // namespace

SoundWorld::SoundWorld(std::shared_ptr<AudioContext> context)
    : context_(std::move(context)), listener_(DefaultListener()), pending_(listener_) {
    // Both sets are equal here, so this only sends the defaults to OpenAL and visits no voices.
    ApplyListener();
}

void SoundWorld::Register(SoundBuffer* voice) {
    std::lock_guard lock(mutex_);
    voices_.push_back(voice);
}

void SoundWorld::Unregister(SoundBuffer* voice) {
    std::lock_guard lock(mutex_);
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

// Returns a copy, so the lock is not held while callers run voice methods.
std::vector<SoundBuffer*> SoundWorld::Voices() {
    std::lock_guard lock(mutex_);
    return voices_;
}

void SoundWorld::SetListener(const DS3DLISTENER& listener, DWORD apply) {
    pending_ = listener;
    dirty_ = true;
    if (apply == DS3D_IMMEDIATE)
        ApplyListener();
}

void SoundWorld::ApplyListener() {
    // Saved before the overwrite, so voices are visited only when the roll-off really changes.
    const float rolloffBefore = listener_.flRolloffFactor;
    listener_ = pending_;
    dirty_ = false;
    const DS3DLISTENER& l = listener_;
    // DirectSound's axes are left-handed, OpenAL's right-handed: z turns round.
    alListener3f(AL_POSITION, l.vPosition.x, l.vPosition.y, -l.vPosition.z);
    alListener3f(AL_VELOCITY, l.vVelocity.x, l.vVelocity.y, -l.vVelocity.z);
    const float orientation[6] = {l.vOrientFront.x, l.vOrientFront.y, -l.vOrientFront.z,
                                  l.vOrientTop.x,   l.vOrientTop.y,   -l.vOrientTop.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alDopplerFactor(l.flDopplerFactor);
    // The factor is metres per unit: at 2.0, sound covers 171.65 units a second.
    alSpeedOfSound(kSpeedOfSound / l.flDistanceFactor);
    if (rolloffBefore != l.flRolloffFactor)
        for (SoundBuffer* voice : Voices())
            voice->ApplyRolloff(l.flRolloffFactor);
}

void SoundWorld::Commit() {
    // The listener goes first, because voices applied below read its roll-off.
    if (dirty_)
        ApplyListener();
    for (SoundBuffer* voice : Voices())
        voice->CommitDeferred();
}

Reverb* SoundWorld::GetReverb() {
    if (!context_->HasEffects())
        return nullptr;
    if (!reverb_) {
        // Stored before the loop; voices made later find the slot in their constructor.
        reverb_ = std::make_unique<Reverb>();
        for (SoundBuffer* voice : Voices())
            voice->ConnectReverb(reverb_->Slot());
    }
    return reverb_.get();
}

} // namespace plat
