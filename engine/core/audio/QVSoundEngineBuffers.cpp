// The sound engine's buffer operations and sound-file loading.
#include "engine/core/audio/QVSoundEngine.h"

#include "engine/core/audio/QVVolume.h"

#include <algorithm>

namespace Quorvane {

// The entry is kept even when loading fails, so the result is not null in that case; test its
// `buffer` to learn whether there is sound. Loading the same name again adds a second entry beside
// the first.
QVSoundFile* QVSoundEngine::LoadWAV(const std::string& fileName) {
    files_.push_back(std::make_unique<QVSoundFile>(fileName));
    files_.back()->LoadWAV(fileName, Device());
    return files_.back().get();
}

QVSoundFile* QVSoundEngine::FindSoundFile(const std::string& fileName) const {
    // Walks from the back so that the newest of several entries with one name wins. The comparison
    // is case-sensitive, and entries whose loading failed are found too.
    for (auto file = files_.rbegin(); file != files_.rend(); ++file) {
        if ((*file)->name == fileName) {
            return file->get();
        }
    }
    return nullptr;
}

HRESULT QVSoundEngine::BufferLock(IDirectSoundBuffer* buffer, DWORD offset, DWORD size,
                                  void** first, DWORD* firstSize, void** second,
                                  DWORD* secondSize) {
    // For a null buffer the 0 reads as success while the output pointers and sizes stay untouched,
    // so callers should set them beforehand and not rely on the result alone.
    return buffer ? buffer->Lock(offset, size, first, firstSize, second, secondSize, 0) : 0;
}

HRESULT QVSoundEngine::BufferUnlock(IDirectSoundBuffer* buffer, void* first, DWORD firstSize,
                                    void* second, DWORD secondSize) {
    return buffer ? buffer->Unlock(first, firstSize, second, secondSize) : 0;
}

void QVSoundEngine::BufferSetPosition(IDirectSoundBuffer* buffer, DWORD position) {
    if (buffer)
        buffer->SetCurrentPosition(position);
}

DWORD QVSoundEngine::BufferGetPosition(IDirectSoundBuffer* buffer) {
    // Starting from 0 gives callers a defined result for a null buffer.
    DWORD play = 0;
    if (buffer)
        buffer->GetCurrentPosition(&play, nullptr);
    return play;
}

void QVSoundEngine::BufferPlay(IDirectSoundBuffer* buffer, DWORD flags) {
    if (buffer)
        buffer->Play(0, 0, flags);
}

void QVSoundEngine::BufferStop(IDirectSoundBuffer* buffer) {
    if (buffer)
        buffer->Stop();
}

void QVSoundEngine::BufferSetFrequency(IDirectSoundBuffer* buffer, DWORD frequency) {
    if (buffer)
        buffer->SetFrequency(frequency);
}

DWORD QVSoundEngine::BufferGetFrequency(IDirectSoundBuffer* buffer) {
    DWORD frequency = 0;
    if (buffer)
        buffer->GetFrequency(&frequency);
    return frequency;
}

void QVSoundEngine::BufferSetVolume(IDirectSoundBuffer* buffer, int32_t step) {
    // Clamping keeps the index inside the 64-entry table: a negative step gives silence and one
    // above 63 gives full volume. Step 32 sends -677, which is 6.77 dB below full.
    if (buffer)
        buffer->SetVolume(kVolumeAttenuation[std::clamp(step, 0, 63)]);
}

// A result of 0 is ambiguous: it means full volume, but a null buffer gives it too.
LONG QVSoundEngine::BufferGetVolume(IDirectSoundBuffer* buffer) {
    LONG volume = 0;
    if (buffer)
        buffer->GetVolume(&volume);
    return volume;
}

void QVSoundEngine::BufferSetPan(IDirectSoundBuffer* buffer, LONG pan) {
    if (buffer)
        buffer->SetPan(pan);
}

int32_t QVSoundEngine::BufferIsPlaying(IDirectSoundBuffer* buffer) {
    DWORD status = 0;
    // A failed status query counts as not playing.
    if (!buffer || FAILED(buffer->GetStatus(&status)))
        return 0;
    return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

// The description is ignored, because DirectSound gives a duplicate the format of its original.
// Both share the same sample memory, so writing into one changes what the other plays. The caller
// owns the returned reference.
IDirectSoundBuffer* QVSoundEngine::BufferDuplicate2D(IDirectSoundBuffer* buffer, DSBUFFERDESC*) {
    IDirectSoundBuffer* duplicate = nullptr;
    if (!buffer || !Device())
        return nullptr;
    const HRESULT hr = Device()->DuplicateSoundBuffer(buffer, &duplicate);
    if (FAILED(hr)) {
        LogSoundError(hr);
        return nullptr;
    }
    return duplicate;
}

void QVSoundEngine::BufferDuplicate3D(IDirectSoundBuffer* buffer, IDirectSound3DBuffer** buffer3D,
                                      IDirectSoundBuffer** duplicate, DSBUFFERDESC* description) {
    *duplicate = BufferDuplicate2D(buffer, description);
    *buffer3D = nullptr;
    if (!*duplicate)
        return;
    // This succeeds only if the original was created with 3-D control, which QVSoundFile::Load
    // asks for. When it fails, the caller still gets a usable duplicate with a null 3-D interface,
    // so the two outputs must be checked separately.
    HRESULT hr =
        (*duplicate)->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(buffer3D));
    if (FAILED(hr)) {
        LogSoundError(hr);
        *buffer3D = nullptr;
        return;
    }
    // The mode is deferred: it takes effect when the listener's deferred settings are committed. A
    // failure here is logged, and both interfaces are still handed back.
    hr = (*buffer3D)->SetMode(enable3D ? DS3DMODE_NORMAL : DS3DMODE_DISABLE, DS3D_DEFERRED);
    if (FAILED(hr))
        LogSoundError(hr);
}

} // namespace Quorvane
