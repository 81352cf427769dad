/*
 * Plays one sound buffer on a channel borrowed from the owning sound engine. Play claims the
 * channel and ReleaseChannel returns it; Silence does so but keeps the buffers for another Play,
 * while Stop also releases the buffers and ends the sound's use. The 3-D setters only queue their
 * values, which take effect when the listener commits deferred settings.
 */
#include "engine/core/audio/QVSound.h"

#include "engine/core/QVEngine.h"
#include "engine/core/audio/QVSoundEngine.h"
#include "engine/core/audio/QVVolume.h"

#include <algorithm>

namespace Quorvane {

void LogSoundError(HRESULT result) {
    QV.LogMessage(QV_LOG_ERROR, "DirectX Error in QVSound: %s", QV.GetErrorString(result));
}

void QVSound::SetPosition(D3DXVECTOR3 at) {
    if (buffer3D)
        buffer3D->SetPosition(at.x, at.y, at.z, DS3D_DEFERRED);
    // Stored without a 3-D buffer too, since the engine measures distance from it.
    position = at;
}

void QVSound::SetVelocity(D3DXVECTOR3 moving) {
    if (buffer3D)
        buffer3D->SetVelocity(moving.x, moving.y, moving.z, DS3D_DEFERRED);
    velocity = moving;
}

void QVSound::SetVolume(float value) {
    if (buffer)
        buffer->SetVolume(kVolumeAttenuation[VolumeStep(value)]);
}

void QVSound::SetDistance(float minimum, float maximum) {
    if (!buffer3D)
        return;
    // The cap keeps the square at about 1e18, well inside float range. A maximum of 50 is stored
    // as 2500, which saves the engine a square root per sound.
    maximum = std::min(maximum, 1e9f);
    maxDistanceSquared = maximum * maximum;
    buffer3D->SetMinDistance(std::max(minimum, 1.0f), DS3D_DEFERRED);
    buffer3D->SetMaxDistance(maximum, DS3D_DEFERRED);
}

// `follow` must not be null and must outlive the attachment, because Play and the engine's update
// read through it again.
void QVSound::Attach(D3DXVECTOR3* follow, void* data) {
    attachedPosition = follow;
    attachData = data;
    if (buffer3D)
        buffer3D->SetPosition(follow->x, follow->y, follow->z, DS3D_DEFERRED);
    position = *follow;
    previousPosition = *follow;
    velocity = D3DXVECTOR3();
}

void QVSound::Play() {
    QVSoundChannel* free = owner_ ? owner_->FindFreeChannel() : nullptr;
    if (!free)
        return;
    free->busy = 1;
    free->sound = this;
    channel = free;
    playing = 1;
    if (attachedPosition)
        SetPosition(*attachedPosition);
    const DWORD flags = loop ? DSBPLAY_LOOPING : 0;
    HRESULT hr = buffer ? buffer->Play(0, 0, flags) : DSERR_INVALIDCALL;
    // A lost buffer is restored and tried once more. A missing buffer yields an error above and
    // never gets here.
    if (hr == DSERR_BUFFERLOST && SUCCEEDED(buffer->Restore()))
        hr = buffer->Play(0, 0, flags);
    if (FAILED(hr)) {
        // Not playing after all: the channel goes back.
        LogSoundError(hr);
        ReleaseChannel();
        playing = 0;
    }
}

void QVSound::StopBuffer() {
    DWORD status = 0;
    if (buffer && SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING))
        buffer->Stop();
}

void QVSound::ReleaseChannel() {
    if (channel) {
        // Both ends of the link are cleared, so the channel is free for another sound. `playing`
        // is left to the caller.
        channel->busy = 0;
        channel->sound = nullptr;
        channel = nullptr;
    }
    StopBuffer();
}

void QVSound::Silence() {
    if (!channel)
        return;
    playing = 0;
    ReleaseChannel();
}

void QVSound::Stop() {
    ReleaseChannel();
    playing = 0;
    active = 0;
    if (buffer3D) {
        buffer3D->Release();
        buffer3D = nullptr;
    }
    if (buffer) {
        buffer->Release();
        buffer = nullptr;
    }
}

} // namespace Quorvane
