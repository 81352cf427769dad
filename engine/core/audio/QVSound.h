// One playing instance of a sound file: its own duplicate of the file's
// buffer (with a 3-D interface when 3-D sound is on), a position it may
// follow, and the channel it holds while it plays.
#pragma once

#include "platform/d3dx9/D3DXMath.h"
#include "platform/dsound/DSound.h"

#include <cstdint>

namespace Quorvane {

class QVSound;
class QVSoundEngine;
class QVSoundFile;

struct QVSoundChannel {
    int32_t busy = 0; // only the low byte counts
    QVSound* sound = nullptr;
};

class QVSound {
public:
    // `owner` is the sound engine whose channels the sound plays on.
    explicit QVSound(QVSoundEngine* owner) : owner_(owner) {}
    ~QVSound() { Stop(); }
    QVSound(const QVSound&) = delete;
    QVSound& operator=(const QVSound&) = delete;

    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }
    void SetPosition(D3DXVECTOR3 at);
    void SetVelocity(D3DXVECTOR3 moving);
    void SetVolume(float value);
    void SetDistance(float minimum, float maximum);
    void Attach(D3DXVECTOR3* follow, void* data);
    void Play();
    void Stop();
    void Silence();
    // Lets go of the channel (if any) and stops the buffer when it plays.
    void ReleaseChannel();

    int32_t active = 0;
    QVSoundChannel* channel = nullptr;
    D3DXVECTOR3 position;
    D3DXVECTOR3 velocity;
    D3DXVECTOR3 previousPosition;
    void* attachData = nullptr;
    D3DXVECTOR3* attachedPosition = nullptr;
    int32_t loop = 0;
    IDirectSoundBuffer* buffer = nullptr;
    IDirectSound3DBuffer* buffer3D = nullptr;
    float distanceSquared = 0.0f;
    float maxDistanceSquared = 0.0f;
    int32_t playing = 0;
    QVSoundFile* soundFile = nullptr;
    int32_t refCount = 0;

private:
    void StopBuffer();
    QVSoundEngine* owner_;
};

// Logs a DirectSound failure of a sound as "DirectX Error in QVSound: ...".
void LogSoundError(HRESULT result);

} // namespace Quorvane
