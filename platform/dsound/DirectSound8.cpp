// The DirectSound device: creates and duplicates buffers over one SoundWorld.
#include "platform/dsound/DSound.h"

#include "platform/dsound/PrimaryBuffer.h"
#include "platform/dsound/SoundBuffer.h"
#include "platform/win32/Log.h"

namespace {

// The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4 bytes, 8-bit
// mono 1.
bool PlayableFormat(const WAVEFORMATEX* f) {
    return f && f->wFormatTag == WAVE_FORMAT_PCM && (f->nChannels == 1 || f->nChannels == 2) &&
           (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) &&
           f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 &&
           f->nSamplesPerSec >= DSBFREQUENCY_MIN && f->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// The format check comes first because it also rejects a null format, which the 3-D check below
// reads.
HRESULT CheckSecondary(const DSBUFFERDESC& desc) {
    if (!PlayableFormat(desc.lpwfxFormat))
        return DSERR_BADFORMAT;
    if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    const bool is3D = (desc.dwFlags & DSBCAPS_CTRL3D) != 0;
    // OpenAL places only mono sounds in space, so a stereo 3-D buffer is refused. Pan is refused
    // too, since the position already decides the balance.
    if (is3D && (desc.lpwfxFormat->nChannels != 1 || (desc.dwFlags & DSBCAPS_CTRLPAN)))
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

class DirectSound8 : public IDirectSound8 {
public:
    // The world is shared with the buffers made here, so a primary buffer still has it after the
    // device is released.
    explicit DirectSound8(std::shared_ptr<plat::AudioContext> context)
        : world_(std::make_shared<plat::SoundWorld>(std::move(context))) {}

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!(riid == IID_IUnknown) && !(riid == IID_IDirectSound8))
            return E_NOINTERFACE;
        AddRef();
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return refs_.Increment(); }
    ULONG Release() override {
        ULONG left = 0;
        if (refs_.Decrement(&left))
            delete this;
        return left;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                              IUnknown* outer) override {
        // `buffer` is cleared only once these checks pass; a failure here leaves the caller's
        // pointer as it was.
        if (!desc || !buffer || outer || desc->dwSize != sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // The primary buffer stands for the mix, so it takes neither a format nor a size at
            // creation.
            if (desc->lpwfxFormat || desc->dwBufferBytes)
                return DSERR_INVALIDPARAM;
            *buffer = new plat::PrimaryBuffer(world_, desc->dwFlags);
            return DS_OK;
        }
        if (HRESULT hr = CheckSecondary(*desc); FAILED(hr))
            return hr;
        auto data = std::make_shared<plat::SampleData>();
        data->format = *desc->lpwfxFormat;
        // Only the fixed part of the format is copied, so the copy must not claim extra bytes
        // after it.
        data->format.cbSize = 0;
        // A new buffer starts silent: 8-bit PCM is unsigned with its midpoint at 0x80, while
        // 16-bit PCM is signed with silence at 0.
        data->bytes.assign(desc->dwBufferBytes, data->format.wBitsPerSample == 8 ? 0x80 : 0);
        *buffer = plat::SoundBuffer::Create(world_, std::move(data), desc->dwFlags);
        return *buffer ? DS_OK : DSERR_ALLOCATED;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                 IDirectSoundBuffer** duplicate) override {
        if (!duplicate)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // The cast also gives null for a null original, which therefore returns DSERR_INVALIDCALL
        // as well.
        auto* source = dynamic_cast<plat::SoundBuffer*>(original);
        if (!source)
            return DSERR_INVALIDCALL; // the primary buffer or a foreign object
        *duplicate = source->Duplicate();
        return *duplicate ? DS_OK : DSERR_ALLOCATED;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        // Accepts levels 1 to 4 and stores nothing; neither the level nor the window changes how
        // sound is played.
        return level >= DSSCL_NORMAL && level <= 4 ? DS_OK : DSERR_INVALIDPARAM;
    }

private:
    plat::ComRefCount refs_;
    std::shared_ptr<plat::SoundWorld> world_;
};

} // namespace

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, IUnknown* outer) {
    if (!out || outer)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (device) {
        plat::Log("DirectSound: only the default output device is offered");
        return DSERR_NODRIVER;
    }
    // Further devices share the open audio context, but each gets a SoundWorld of its own.
    std::shared_ptr<plat::AudioContext> context = plat::AudioContext::Acquire();
    if (!context)
        return DSERR_NODRIVER;
    *out = new DirectSound8(std::move(context));
    return DS_OK;
}

// Does nothing for null, the primary buffer or any other object that is not a SoundBuffer.
void LoseSoundBuffer(IDirectSoundBuffer* buffer, int failedRestores) {
    if (auto* secondary = dynamic_cast<plat::SoundBuffer*>(buffer))
        secondary->Lose(failedRestores);
}
