// The primary buffer: the mix itself. It carries the master volume and, when
// made with DSBCAPS_CTRL3D, answers as the 3-D listener.
#pragma once

#include "platform/dsound/SoundWorld.h"

namespace plat {

// Both base interfaces descend from IUnknown, so the single QueryInterface, AddRef and Release
// here override the slots of both, and one count in refs_ governs the object whichever interface a
// caller holds.
class PrimaryBuffer : public IDirectSoundBuffer, public IDirectSound3DListener {
public:
    PrimaryBuffer(std::shared_ptr<SoundWorld> world, DWORD flags);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCaps(DSBCAPS* caps) override;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    // Refused whatever the argument, as are pan, frequency and Unlock: the mix has no sample bytes
    // of its own to seek in or write.
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG) override { return DSERR_INVALIDCALL; }
    HRESULT SetFrequency(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Restore() override { return DS_OK; }
    // OpenAL mixes on its own; a valid PCM format is taken as a hint.
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        // The null test comes first, so the tag is read only from a real structure. Rate, width
        // and channels are neither checked nor stored.
        return format && format->wFormatTag == WAVE_FORMAT_PCM ? DS_OK : DSERR_INVALIDPARAM;
    }

    HRESULT GetAllParameters(DS3DLISTENER* parameters) override;
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;
    HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                           float topZ, DWORD apply) override;
    HRESULT SetDistanceFactor(float factor, DWORD apply) override;
    HRESULT SetDopplerFactor(float factor, DWORD apply) override;
    HRESULT SetRolloffFactor(float factor, DWORD apply) override;
    HRESULT CommitDeferredSettings() override;

private:
    // Private, so code outside the class can neither delete the buffer nor put one on the stack.
    ~PrimaryBuffer() = default;
    ComRefCount refs_;
    // Shared ownership: the world lives at least as long as this buffer.
    std::shared_ptr<SoundWorld> world_;
    DWORD flags_;
    // DSBVOLUME_MAX is 0, meaning no attenuation; quieter settings are negative hundredths of a
    // decibel.
    LONG volume_ = DSBVOLUME_MAX;
};

} // namespace plat
