/*
 * Shares a limited number of channels among the registered sounds by distance from the listener.
 * Update moves the listener to the active camera, refreshes attached sounds, ranks those in range
 * through Consider, starts the winners that are not yet playing and commits the queued 3-D
 * settings. The engine owns the sounds it creates, and each sound points back to it to find a
 * channel.
 */
#include "engine/core/audio/QVSoundEngine.h"

#include "engine/core/audio/QVVolume.h"
#include "engine/core/input/QVHostLink.h"
#include "engine/scene/QVCamera.h"

#include <algorithm>

namespace Quorvane {

QVSoundEngine::~QVSoundEngine() {
    // Sounds go first: deleting one writes to the channel it holds.
    Free3DSoundList();
    FreeChannelList();
}

void QVSoundEngine::AllocateChannelList(int32_t count) {
    channelCount = count;
    for (int32_t i = 0; i < count; ++i)
        channels.push_back(std::make_unique<QVSoundChannel>());
}

void QVSoundEngine::FreeChannelList() {
    // Sounds still holding a channel let go of it first.
    for (const auto& channel : channels)
        if (channel->sound)
            channel->sound->channel = nullptr;
    channels.clear();
}

QVSoundChannel* QVSoundEngine::FindFreeChannel() {
    for (const auto& channel : channels)
        if ((channel->busy & 0xFF) == 0)
            return channel.get();
    return nullptr;
}

QVSound* QVSoundEngine::Initialize3DSound(QVSoundFile* file, int32_t loopSound) {
    if (!file || !file->buffer)
        return nullptr;
    // Held by a unique_ptr so that the return below frees a sound that got no buffer.
    auto sound = std::make_unique<QVSound>(this);
    sound->active = 1;
    sound->loop = loopSound;
    sound->soundFile = file;
    BufferDuplicate3D(file->buffer, &sound->buffer3D, &sound->buffer, &file->bufferDescription);
    if (!sound->buffer)
        return nullptr; // logged: a sound without a voice would only pretend to play
    if (sound->buffer3D) {
        const HRESULT hr =
            sound->buffer3D->SetAllParameters(&defaultBufferParameters, DS3D_IMMEDIATE);
        if (FAILED(hr))
            LogSoundError(hr);
    }
    sound->buffer->SetVolume(kVolumeAttenuation[63]);
    sounds.insert(sound.get());
    // From here `sounds` keeps the owning pointer and the caller only borrows it, until
    // DeleteSound, Free3DSoundList or Close.
    return sound.release();
}

QVSound* QVSoundEngine::Initialize2DSound(QVSoundFile* file, int32_t loopSound) {
    const int32_t was3D = enable3D;
    // Turned off only for the shared creation path and restored below, whether or not a sound was
    // made.
    enable3D = 0;
    QVSound* sound = Initialize3DSound(file, loopSound);
    enable3D = was3D;
    if (sound) {
        sound->SetVelocity(D3DXVECTOR3());
        sound->SetPosition(D3DXVECTOR3());
    }
    return sound;
}

void QVSoundEngine::DeleteSound(QVSound* sound) {
    // The set is asked before the pointer is used, so a sound already deleted or not made here is
    // ignored.
    if (!sound || sounds.erase(sound) == 0)
        return;
    delete sound; // stops it
}

void QVSoundEngine::Free3DSoundList() {
    for (QVSound* sound : sounds)
        delete sound;
    sounds.clear();
}

// Sounds are released before the channels and files they refer to, and the device goes last. Its
// slot belongs to whoever set it, so it is cleared for that owner to see.
void QVSoundEngine::Close() {
    Free3DSoundList();
    FreeChannelList();
    if (eaxProperties) {
        eaxProperties->Release();
        eaxProperties = nullptr;
    }
    if (listener) {
        listener->Release();
        listener = nullptr;
    }
    files_.clear();
    if (device_ && *device_) {
        (*device_)->Release();
        *device_ = nullptr;
    }
}

void QVSoundEngine::Follow(QVSound* sound) {
    sound->previousPosition = sound->position;
    sound->velocity = sound->position - sound->previousPosition;
    if (sound->buffer3D)
        sound->buffer3D->SetVelocity(sound->velocity.x, sound->velocity.y, sound->velocity.z,
                                     DS3D_DEFERRED);
    sound->SetPosition(*sound->attachedPosition);
}

// Silences a looping sound that loses its place among the nearest.
void QVSoundEngine::Evict(QVSound* sound) {
    // One-shot sounds are left alone even when they lose their place.
    if (sound->loop && sound->playing && sound->channel) {
        sound->playing = 0;
        sound->ReleaseChannel();
    }
}

// Keeps the candidates in ascending distance, no more than there are channels:
// a full list gives up its farthest sound only for a nearer one.
void QVSoundEngine::Consider(QVSound* sound, std::vector<QVSound*>* candidates) {
    if (candidates->size() >= channels.size()) {
        // With two channels and candidates at 4 and 9, a sound at 6 replaces the 9, while one at 9
        // or more is turned away. The empty test covers having no channels, where back() would be
        // invalid.
        if (candidates->empty() || sound->distanceSquared >= candidates->back()->distanceSquared) {
            Evict(sound);
            return;
        }
        Evict(candidates->back());
        candidates->pop_back();
    }
    // Equal distances go after those already listed, so the earlier sound keeps its rank.
    const auto at = std::upper_bound(
        candidates->begin(), candidates->end(), sound->distanceSquared,
        [](float distance, const QVSound* other) { return distance < other->distanceSquared; });
    candidates->insert(at, sound);
}

void QVSoundEngine::Update() {
    if (enable3D)
        ComputeListenerOrientation();
    std::vector<QVSound*> candidates;
    for (QVSound* sound : sounds) {
        if (!sound->active)
            continue;
        if (sound->attachedPosition)
            Follow(sound);
        const D3DXVECTOR3 offset = listenerPosition - sound->position;
        sound->distanceSquared = D3DXVec3LengthSq(&offset);
        const bool inRange = sound->distanceSquared < sound->maxDistanceSquared;
        if (!sound->loop) {
            if (inRange)
                Consider(sound, &candidates);
        } else if (!sound->playing) {
            if (inRange) {
                // Started before it is ranked, so Consider can silence it again at once. If no
                // channel was free, the loop at the end tries again after evictions may have freed
                // one.
                sound->Play();
                Consider(sound, &candidates);
            }
        } else if (sound->distanceSquared <= sound->maxDistanceSquared) {
            Consider(sound, &candidates);
        } else {
            sound->Silence();
        }
    }
    for (QVSound* sound : candidates)
        if (!sound->playing)
            sound->Play();
    if (listener)
        listener->CommitDeferredSettings();
}

void QVSoundEngine::ComputeListenerOrientation() {
    const QVCamera* camera = HostLink().activeCamera;
    // Without a camera the listener stays where it was.
    if (!camera)
        return;
    previousListenerPosition = listenerPosition;
    // Set even when there is no listener interface, because Update measures distances from it.
    listenerPosition = camera->position;
    if (!listener)
        return;
    listener->SetPosition(listenerPosition.x, listenerPosition.y, listenerPosition.z,
                          DS3D_DEFERRED);
    const D3DXVECTOR3& front = camera->direction;
    const D3DXVECTOR3& top = camera->up;
    listener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, DS3D_DEFERRED);
}

} // namespace Quorvane
