// The sound engine: sound files, the sounds made from them, a fixed set of
// channels that the nearest sounds take, the 3-D listener that follows the
// active camera, and reverb through the buffers' property set.
#pragma once

#include "engine/core/audio/QVSound.h"
#include "engine/core/audio/QVSoundFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Quorvane {

struct EAX_REVERBPROPERTIES_RECORD;

class QVSoundEngine {
public:
    QVSoundEngine() = default;
    ~QVSoundEngine();
    // Not copyable: the engine holds raw DirectSound interface pointers beside the channels and
    // files it owns, and a copy would share those references.
    QVSoundEngine(const QVSoundEngine&) = delete;
    QVSoundEngine& operator=(const QVSoundEngine&) = delete;

    // The device slot the engine plays on (the media holder's).
    void SetDeviceSlot(IDirectSound8** slot) { device_ = slot; }
    // Looks through the slot at each call, so a device put into the slot later is picked up
    // without telling the engine. Gives null both when no slot has been set and when the slot is
    // empty.
    IDirectSound8* Device() const { return device_ ? *device_ : nullptr; }

    // Has no work to do and returns 0; the device comes through SetDeviceSlot instead.
    int32_t Initialize() { return 0; }
    void Close();

    void AllocateChannelList(int32_t count);
    void FreeChannelList();
    QVSoundChannel* FindFreeChannel();

    QVSound* Initialize3DSound(QVSoundFile* file, int32_t loopSound);
    QVSound* Initialize2DSound(QVSoundFile* file, int32_t loopSound);
    void DeleteSound(QVSound* sound);
    void Free3DSoundList();
    void Update();

    void SetListenerDistanceFactor(float factor);
    void SetListenerDopplerFactor(float factor);
    void SetListenerPosition(D3DXVECTOR3 at);
    void SetListenerVelocity(float x, float y, float z);
    void SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                float topZ);

    bool TestEAXPresent();
    static void EAXMakePreset(EAX_REVERBPROPERTIES* record, DWORD environment, float volume,
                              float decayTime, float damping);
    void EAXSetAllProperties(EAX_REVERBPROPERTIES* record);
    void EAXSetEnvironment(uint32_t environment);
    void EAXSetReverbMix(float mix);
    void EAXSetVolume(float value);
    void EAXSetDecayTime(float seconds);
    void EAXSetDamping(float damping);

    // Makes a sound-file resource of that name and loads the file into it.
    QVSoundFile* LoadWAV(const std::string& fileName);
    // The last loaded sound file of that name, or null.
    QVSoundFile* FindSoundFile(const std::string& fileName) const;

    // Buffer operations; each does nothing (or gives 0) for a null buffer.
    HRESULT BufferLock(IDirectSoundBuffer* buffer, DWORD offset, DWORD size, void** first,
                       DWORD* firstSize, void** second, DWORD* secondSize);
    HRESULT BufferUnlock(IDirectSoundBuffer* buffer, void* first, DWORD firstSize, void* second,
                         DWORD secondSize);
    void BufferSetPosition(IDirectSoundBuffer* buffer, DWORD position);
    DWORD BufferGetPosition(IDirectSoundBuffer* buffer);
    void BufferPlay(IDirectSoundBuffer* buffer, DWORD flags);
    void BufferStop(IDirectSoundBuffer* buffer);
    void BufferSetFrequency(IDirectSoundBuffer* buffer, DWORD frequency);
    DWORD BufferGetFrequency(IDirectSoundBuffer* buffer);
    // The step is an index from 0 to 63 into kVolumeAttenuation, while BufferGetVolume returns
    // hundredths of a decibel, so the two are not inverses: setting step 63 reads back as 0.
    void BufferSetVolume(IDirectSoundBuffer* buffer, int32_t step);
    LONG BufferGetVolume(IDirectSoundBuffer* buffer);
    void BufferSetPan(IDirectSoundBuffer* buffer, LONG pan);
    int32_t BufferIsPlaying(IDirectSoundBuffer* buffer);
    IDirectSoundBuffer* BufferDuplicate2D(IDirectSoundBuffer* buffer, DSBUFFERDESC* description);
    void BufferDuplicate3D(IDirectSoundBuffer* buffer, IDirectSound3DBuffer** buffer3D,
                           IDirectSoundBuffer** duplicate, DSBUFFERDESC* description);

    // Read by BufferDuplicate3D as each duplicate is made: nonzero gives normal 3-D processing,
    // zero disables it on that duplicate.
    int32_t enable3D = 0;
    std::vector<std::unique_ptr<QVSoundChannel>> channels;
    // Plain pointers: erasing one from the set deletes nothing, a sound can be in it once at most,
    // and the iteration order is unspecified.
    std::unordered_set<QVSound*> sounds;
    // While this is null the listener setters do nothing.
    IDirectSound3DListener* listener = nullptr;
    // An owned reference, which TestEAXPresent releases before it asks for a new one. Non-null
    // means that the interface was obtained, not that reverb is supported; the result of
    // TestEAXPresent tells that.
    IKsPropertySet* eaxProperties = nullptr;
    D3DXVECTOR3 listenerPosition;
    // Both cone angles are 360 degrees, so a sound is equally loud in every direction and the
    // outside-cone volume does not matter. The size comes first because DirectSound checks it.
    DS3DBUFFER defaultBufferParameters{sizeof(DS3DBUFFER),
                                       {0.0f, 0.0f, 0.0f},
                                       {0.0f, 0.0f, 0.0f},
                                       360,
                                       360,
                                       {0.0f, 0.0f, 1.0f},
                                       0,
                                       DS3D_DEFAULTMINDISTANCE,
                                       DS3D_DEFAULTMAXDISTANCE,
                                       DS3DMODE_NORMAL};
    // Zeroed, its size member included, so that member must be set before the structure is handed
    // to DirectSound.
    DS3DLISTENER listenerParameters{};
    // Kept apart from the size of `channels`, which is empty at first while this already says 32.
    int32_t channelCount = 32;
    D3DXVECTOR3 previousListenerPosition;

private:
    void ComputeListenerOrientation();
    void Follow(QVSound* sound);
    void Consider(QVSound* sound, std::vector<QVSound*>* candidates);
    void Evict(QVSound* sound);
    void SetReverb(ULONG property, void* data, ULONG size);

    // Points at a slot that belongs to someone else, so the slot must live as long as the engine
    // uses it.
    IDirectSound8** device_ = nullptr;
    // Each file is allocated on its own, so pointers given out by LoadWAV stay valid when the
    // vector grows. Removing an entry destroys the file, which releases its buffer.
    std::vector<std::unique_ptr<QVSoundFile>> files_;
};

} // namespace Quorvane
