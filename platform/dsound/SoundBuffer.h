// A secondary sound buffer: sample bytes shared with its duplicates, and its
// own OpenAL source as the voice. A buffer made with DSBCAPS_CTRL3D also
// answers as a 3-D buffer; with the effect extension every buffer offers the
// reverb property sets.
#pragma once

#include "platform/dsound/SoundWorld.h"

#include <memory>
#include <vector>

namespace plat {

// The bytes of a buffer and their last upload to OpenAL.
struct SampleData {
    WAVEFORMATEX format{};
    std::vector<uint8_t> bytes;
    std::shared_ptr<unsigned> uploaded; // the OpenAL buffer, deleted with the last holder
    void Upload();
};

class SoundBuffer : public IDirectSoundBuffer, public IDirectSound3DBuffer, public IKsPropertySet {
public:
    // Null when no voice is left.
    static SoundBuffer* Create(std::shared_ptr<SoundWorld> world, std::shared_ptr<SampleData> data,
                               DWORD flags);
    // A new voice over the same bytes, with this buffer's volume, pan and frequency.
    SoundBuffer* Duplicate() const;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCaps(DSBCAPS* caps) override;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
                 DWORD* secondBytes, DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) override;
    HRESULT Restore() override;
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }

    HRESULT GetAllParameters(DS3DBUFFER* parameters) override;
    HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) override;
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;
    HRESULT SetMinDistance(float distance, DWORD apply) override;
    HRESULT SetMaxDistance(float distance, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;

    HRESULT Get(REFGUID set, ULONG id, void* instance, ULONG instanceLength, void* data,
                ULONG dataLength, ULONG* returned) override;
    HRESULT Set(REFGUID set, ULONG id, void* instance, ULONG instanceLength, void* data,
                ULONG dataLength) override;
    HRESULT QuerySupport(REFGUID set, ULONG id, ULONG* support) override;

    // Loses the buffer as a device does when another program takes it over;
    // Restore answers DSERR_BUFFERLOST `failedRestores` times first.
    void Lose(int failedRestores);

    // Called by the world.
    void CommitDeferred();
    void ApplyRolloff(float rolloff);
    void ConnectReverb(unsigned slot);

private:
    SoundBuffer(std::shared_ptr<SoundWorld> world, std::shared_ptr<SampleData> data, DWORD flags,
                unsigned source);
    ~SoundBuffer();
    HRESULT Change3D(const DS3DBUFFER& parameters, DWORD apply);
    void Apply3D();
    void ApplyPan();
    void AttachCurrentData();
    bool Is3D() const { return (flags_ & DSBCAPS_CTRL3D) != 0; }

    ComRefCount refs_;
    std::shared_ptr<SoundWorld> world_;
    std::shared_ptr<SampleData> data_;
    DWORD flags_;
    unsigned source_;
    unsigned reverbFilter_ = 0;
    std::shared_ptr<unsigned> attached_;
    LONG volume_ = DSBVOLUME_MAX;
    LONG pan_ = 0;
    DWORD frequency_ = DSBFREQUENCY_ORIGINAL;
    float reverbMix_ = 1.0f;
    bool looping_ = false;
    DS3DBUFFER params_{};
    DS3DBUFFER pending_{};
    bool dirty_ = false;
    bool lost_ = false;
    int failedRestores_ = 0;
};

} // namespace plat
